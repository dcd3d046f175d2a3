/*
 * Loads a still picture or a GIF into a control and shows it from a canvas at the file's pixel
 * size, halved for a 2x file. WalkGif splits a GIF with several frames into standalone one-frame
 * files. Each is decoded and cut to its own rectangle. Play runs Animate on a thread that draws
 * each frame onto the canvas, applies its disposal and posts repaints. canvasLock guards the
 * canvas and saveSurface between that thread and painting. Stop wakes the thread through stopEvent
 * and joins or ends it; Unload, the destructor and OnDestroy stop it first.
 */
#include "ui/controls/CTPicture.h"

#include <algorithm>
#include <fstream>

#include "ui/framework/CPainter.h"
#include "platform/ThreadName.h"
#include "ui/framework/CUi.h"

namespace {

constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;
// A skin's animations are a few hundred pixels square with a few dozen
// frames; a file claiming more than this (64 MB of pixels) in its screen or
// in all its frames together is not one of them.
constexpr int64_t maxPixels = 16 * 1024 * 1024;
constexpr std::chrono::milliseconds stopWait{5000};
// The window colours the canvas is cleared with (button face, menu).
constexpr Colour buttonFaceColour = Rgb(240, 240, 240);
constexpr Colour menuColour = Rgb(240, 240, 240);

int Word(const uint8_t* p)
{
    // A little-endian 16-bit value, as GIF stores them.
    return p[0] | p[1] << 8;
}

std::size_t ColourTableBytes(uint8_t flags)
{
    // When the high bit is set, the table holds 3 bytes for each of 2^(n+1) colours; e.g. flags
    // 0x82 give 3 << 3 = 24 bytes.
    return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
}

// Skips a chain of sub-blocks starting at `pos`; false when it runs past the end.
bool SkipSubBlocks(const uint8_t* data, std::size_t size, std::size_t& pos)
{
    for (;;) {
        if (pos >= size)
            return false;
        // Each sub-block starts with its length byte; a zero length ends the chain.
        std::size_t length = data[pos++];
        if (length == 0)
            return true;
        // Compared against the bytes left, so pos + length cannot overflow.
        if (length > size - pos)
            return false;
        pos += length;
    }
}

} // namespace

bool CTPicture::WalkGif(const uint8_t* data, std::size_t size, GifLayout& layout)
{
    layout = GifLayout();
    // 13 bytes is the signature plus the logical screen descriptor.
    if (!data || size < 13)
        return false;
    layout.width = Word(data + 6);
    layout.height = Word(data + 8);
    // The header includes any global colour table. headerBytes of it are copied unchanged into
    // every split frame.
    std::size_t pos = 13 + ColourTableBytes(data[10]);
    if (pos > size)
        return false;
    layout.headerBytes = pos;
    GifLayout::Block pending;
    bool hasControl = false;
    while (pos < size) {
        uint8_t kind = data[pos];
        if (kind == 0x3B)
            break;
        if (kind == 0x21) {
            if (pos + 1 >= size)
                break;
            uint8_t label = data[pos + 1];
            // Graphic control extension: 8 bytes in all, with disposal in bits 2 to 4 of the
            // packed byte and the delay in hundredths of a second. It applies only to the next
            // image.
            if (label == 0xF9) {
                if (size - pos < 8)
                    break;
                pending = GifLayout::Block();
                pending.controlOffset = pos;
                pending.controlLength = 8;
                pending.disposal = (data[pos + 3] >> 2) & 7;
                pending.delay = Word(data + pos + 4);
                hasControl = true;
                pos += 8;
                continue;
            }
            // An unknown label ends the walk. Any frames found so far are still returned, as with
            // every other break.
            if (label != 0x01 && label != 0xFE && label != 0xFF)
                break;
            std::size_t next = pos + 2;
            if (!SkipSubBlocks(data, size, next))
                break;
            // Plain text is not drawn; its control extension goes with it.
            if (label == 0x01)
                hasControl = false;
            pos = next;
            continue;
        }
        if (kind == 0x2C) {
            if (size - pos < 10)
                break;
            // A frame with no control extension before it gets a fresh Block.
            GifLayout::Block frame = hasControl ? pending : GifLayout::Block();
            frame.imageOffset = pos;
            frame.left = Word(data + pos + 1);
            frame.top = Word(data + pos + 3);
            frame.width = Word(data + pos + 5);
            frame.height = Word(data + pos + 7);
            std::size_t next = pos + 10 + ColourTableBytes(data[pos + 9]);
            if (next >= size) // the code-size byte must follow
                break;
            ++next;
            if (!SkipSubBlocks(data, size, next))
                break;
            // imageLength covers the descriptor, the local table, the code-size byte and all data
            // sub-blocks with their terminator.
            frame.imageLength = next - pos;
            layout.frames.push_back(frame);
            hasControl = false;
            pos = next;
            continue;
        }
        break;
    }
    return !layout.frames.empty();
}

CTPicture::CTPicture()
{
    ownerPaint = true;
}

CTPicture::~CTPicture()
{
    Stop();
}

bool CTPicture::LoadFile(const std::string& path)
{
    int scale = 1;
    std::ifstream in(CSurface::ScreenPath(path, scale), std::ios::binary);
    if (!in)
        return false;
    std::vector<uint8_t> data;
    char chunk[65536];
    // Reads in 64 KiB chunks; gcount picks up the last partial chunk. Files over 16 MiB are
    // refused.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        data.insert(data.end(), chunk, chunk + in.gcount());
        if (data.size() > maxFileBytes)
            return false;
    }
    // ScreenPath takes scale by reference; whatever it holds afterwards goes to LoadMemory.
    return LoadMemory(data.data(), data.size(), scale);
}

bool CTPicture::LoadMemory(const uint8_t* data, std::size_t size, int scale)
{
    Unload();
    // Unload runs first, so any failure leaves the control empty. Only scales 1 and 2 are
    // accepted.
    if (!data || size == 0 || scale < 1 || scale > 2)
        return false;
    pixelScale = scale;
    bool gif = size >= 6 && (std::equal(data, data + 6, "GIF87a") || std::equal(data, data + 6, "GIF89a"));
    if (!gif) {
        // Anything without a GIF signature is decoded by CSurface as one still picture.
        if (!singlePicture.LoadData(data, size))
            return false;
        width = singlePicture.Width();
        height = singlePicture.Height();
        PrepareCanvas();
        return true;
    }
    isGif = true;
    GifLayout layout;
    if (!WalkGif(data, size, layout) || layout.width <= 0 || layout.height <= 0 ||
        int64_t(layout.width) * layout.height > maxPixels) {
        Unload();
        return false;
    }
    width = layout.width;
    height = layout.height;
    // A single-frame GIF is decoded whole and frames stays empty, so Play shows singlePicture.
    if (layout.frames.size() == 1) {
        if (!singlePicture.LoadData(data, size)) {
            Unload();
            return false;
        }
    } else {
        int64_t pixels = 0;
        for (GifLayout::Block block : layout.frames) {
            // Only the part of a frame on the screen is ever drawn.
            block.width = std::min(block.width, layout.width - std::min(block.left, layout.width));
            block.height = std::min(block.height, layout.height - std::min(block.top, layout.height));
            // The total runs across all frames, so many small frames can also be refused.
            pixels += int64_t(block.width) * block.height;
            if (pixels > maxPixels) {
                Unload();
                return false;
            }
            // Rebuilds a one-frame GIF from the header, the frame's control extension, its image
            // data and a trailer byte.
            std::vector<uint8_t> one(data, data + layout.headerBytes);
            one.insert(one.end(), data + block.controlOffset, data + block.controlOffset + block.controlLength);
            one.insert(one.end(), data + block.imageOffset, data + block.imageOffset + block.imageLength);
            one.push_back(0x3B);
            CSurface decoded;
            // A frame that fails to decode is skipped; the load fails only if none decode.
            if (!decoded.LoadData(one.data(), one.size()))
                continue;
            // The decoder gives the whole logical screen; keep the frame's own area.
            Frame frame;
            CSurface own(block.width, block.height, 0);
            // A frame clipped to nothing gives an empty surface and is skipped.
            if (own.IsEmpty())
                continue;
            {
                CPainter cut(own);
                cut.CopySurfacePart(0, 0, decoded, {block.left, block.top, block.width, block.height});
            }
            frame.picture = std::move(own);
            frame.width = block.width;
            frame.height = block.height;
            frame.left = block.left;
            frame.top = block.top;
            frame.delay = block.delay;
            frame.disposal = block.disposal;
            frames.push_back(std::move(frame));
        }
        if (frames.empty()) {
            Unload();
            return false;
        }
    }
    PrepareCanvas();
    return true;
}

void CTPicture::PrepareCanvas()
{
    // The control takes the picture's size in screen pixels; e.g. a 200x100 picture at scale 2
    // gives 100x50.
    Move({Rect().x, Rect().y, width / pixelScale, height / pixelScale});
    backColor = buttonFaceColour;
    std::lock_guard lock(canvasLock);
    canvas = CSurface(width, height, menuColour);
    // ready stays false if the canvas could not be made, and Play then does nothing.
    ready = !canvas.IsEmpty();
}

void CTPicture::Play()
{
    // While a thread is running, a second Play starts nothing.
    if (!ready || playThread.HasThread())
        return;
    if (frames.size() >= 2) {
        stopRequested = false;
        if (!stopEvent)
            stopEvent = std::make_unique<CEvent>(CUi::Instance().Clock(), CEvent::ManualReset);
        playThread.Start(CUi::Instance().Clock(), [this] {
            NameThisThread("animation");
            Animate();
        });
        return;
    }
    {
        std::lock_guard lock(canvasLock);
        CPainter painter(canvas);
        painter.StretchSurface({0, 0, width, height}, singlePicture);
    }
    Invalidate();
}

void CTPicture::Dispose(const Frame& frame)
{
    std::lock_guard lock(canvasLock);
    CPainter painter(canvas);
    if (frame.disposal == 2) {
        painter.FillRect({frame.left, frame.top, frame.width, frame.height}, backColor);
    } else if (frame.disposal == 3 && !saveSurface.IsEmpty()) {
        painter.CopySurface(frame.left, frame.top, saveSurface);
        saveSurface = CSurface();
    }
}

void CTPicture::Animate()
{
    Dispose(frames[currentFrame]);
    while (!stopRequested) {
        const Frame& frame = frames[currentFrame];
        if (!frame.picture.IsEmpty()) {
            {
                std::lock_guard lock(canvasLock);
                // For disposal 3, the area is saved before drawing, and Dispose puts it back after
                // the delay.
                if (frame.disposal == 3) {
                    saveSurface = CSurface(frame.width, frame.height, 0);
                    CPainter save(saveSurface);
                    save.CopySurfacePart(0, 0, canvas, {frame.left, frame.top, frame.width, frame.height});
                }
                CPainter painter(canvas);
                painter.StretchSurface({frame.left, frame.top, frame.width, frame.height}, frame.picture);
            }
            // The repaint is posted, because this runs on the animation thread.
            PostInvalidate();
        }
        // Delays are in hundredths of a second; e.g. 5 waits 50 ms. Delays of 4 or less, including
        // 0, wait 100 ms.
        std::chrono::milliseconds delay(frame.delay > 4 ? frame.delay * 10 : 100);
        // Stop sets the event, which ends this wait early.
        stopEvent->Wait(delay);
        if (stopRequested)
            break;
        Dispose(frame);
        int next = currentFrame + 1;
        // After the last frame, the canvas is cleared to backColor before frame 0 is drawn again.
        if (next >= int(frames.size())) {
            next = 0;
            std::lock_guard lock(canvasLock);
            CPainter painter(canvas);
            painter.FillRect({0, 0, width, height}, backColor);
        }
        currentFrame = next;
    }
}

void CTPicture::Stop()
{
    if (!playThread.HasThread())
        return;
    // The flag is what the loop checks; the event only wakes the wait.
    stopRequested = true;
    stopEvent->Set();
    // A thread that does not end in time is ended, never left running over a
    // control that is going away.
    if (playThread.WaitFor(stopWait))
        playThread.Release();
    else
        playThread.Terminate();
    // Reset so that the next Play waits out full delays.
    stopEvent->Reset();
    stopRequested = false;
}

void CTPicture::Unload()
{
    Stop();
    std::lock_guard lock(canvasLock);
    canvas = CSurface();
    width = 0;
    height = 0;
    backColor = 0;
    isGif = false;
    pixelScale = 1;
    frames.clear();
    singlePicture = CSurface();
    currentFrame = 0;
    saveSurface = CSurface();
    ready = false;
}

CSurface CTPicture::Canvas() const
{
    std::lock_guard lock(canvasLock);
    // Returned by value while the lock is held, since the animation thread may be drawing on it.
    return canvas;
}

void CTPicture::OnPaint(CPainter& painter)
{
    std::lock_guard lock(canvasLock);
    // A 2x canvas is drawn halved into the control's size.
    if (pixelScale == 1)
        painter.CopySurface(0, 0, canvas);
    else
        painter.StretchSurface({0, 0, width / pixelScale, height / pixelScale}, canvas);
}

void CTPicture::OnDestroy()
{
    // The animation thread posts repaints to this window, so it is stopped before the window goes.
    Stop();
}
