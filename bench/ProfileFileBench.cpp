#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ProfileFile.h"
#include "platform/RealClock.h"
#include "shell/CLanguageCatalog.h"
#include "sim/CSimWorld.h"
#include "sim/SimWorldFile.h"

// Reading a profile file near its size limit: a language or world file of
// 100,000 keys in 1 MiB. Each benchmark runs at a quarter, half and all of
// that, so the reported complexity shows whether the time grows with the size
// alone (O(N)) or with its square.
namespace {

constexpr int fullKeys = 100000;

// A private folder for the generated files, removed at the end.
class CBenchFolder {
public:
    CBenchFolder()
    {
        std::string pattern = (getenv("TMPDIR") ? std::string(getenv("TMPDIR")) : "/tmp") + "/zarnwell-bench-XXXXXX";
        path = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~CBenchFolder()
    {
        if (!path.empty())
            system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
};

CBenchFolder& Folder()
{
    static CBenchFolder folder;
    return folder;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// [ProgramOutStr] with `keys` translations of about 10 bytes each.
std::string LanguageFile(int keys)
{
    std::string text = "[ProgramOutStr]\n";
    for (int i = 0; i < keys; ++i)
        text += "t" + std::to_string(i) + "=x" + std::to_string(i % 10) + "\n";
    return text;
}

// `networks` networks of four keys each, about 64 bytes apiece.
std::string WorldFile(int networks)
{
    std::string text = "[Adapter]\nplugged=yes\n";
    char section[128];
    for (int i = 0; i < networks; ++i) {
        snprintf(section, sizeof section, "[Network %d]\nssid=n%d\nbssid=02:00:00:%02x:%02x:%02x\nchannel=6\nquality=50\n",
                 i, i, i >> 16 & 0xFF, i >> 8 & 0xFF, i & 0xFF);
        text += section;
    }
    return text;
}

void ProfileFileEveryKey(benchmark::State& state)
{
    int keys = int(state.range(0));
    std::string path = Folder().path + "/every.ini";
    WriteFile(path, LanguageFile(keys));
    for (auto _ : state) {
        CProfileFile file;
        file.Open(path);
        std::size_t total = 0;
        for (const std::u16string& key : file.Keys(u"ProgramOutStr"))
            total += file.GetString(u"ProgramOutStr", key, u"", 1024).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(keys);
}
BENCHMARK(ProfileFileEveryKey)->Arg(fullKeys / 4)->Arg(fullKeys / 2)->Arg(fullKeys)->Complexity()->Unit(benchmark::kMillisecond);

// The catalogue loaded and every text translated once, as windows do over a run.
void LanguageCatalogEveryText(benchmark::State& state)
{
    int keys = int(state.range(0));
    std::string dir = Folder().path + "/catalog/";
    system(("mkdir -p '" + dir + "Languages'").c_str());
    WriteFile(dir + "Languages/Language.ini", "[LCID]\n1033=English\n");
    WriteFile(dir + "Languages/English.lng", LanguageFile(keys));
    std::vector<std::u16string> texts;
    for (int i = 0; i < keys; ++i) {
        std::string key = "T" + std::to_string(i);
        texts.emplace_back(key.begin(), key.end());
    }
    for (auto _ : state) {
        CLanguageCatalog catalog;
        catalog.Load(dir, 1033);
        std::size_t total = 0;
        for (const std::u16string& text : texts)
            total += catalog.Text(text).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(keys);
}
BENCHMARK(LanguageCatalogEveryText)->Arg(fullKeys / 4)->Arg(fullKeys / 2)->Arg(fullKeys)->Complexity()->Unit(benchmark::kMillisecond);

// Up to 16,384 networks in 1 MiB; the world keeps its first 4096.
void SimWorldFileLoad(benchmark::State& state)
{
    int networks = int(state.range(0));
    std::string path = Folder().path + "/World.ini";
    WriteFile(path, WorldFile(networks));
    CRealClock clock;
    for (auto _ : state) {
        CSimWorld world(clock);
        std::vector<std::string> problems;
        LoadSimWorld(path, world, problems);
        benchmark::DoNotOptimize(problems);
    }
    state.SetComplexityN(networks);
}
BENCHMARK(SimWorldFileLoad)->Arg(4096)->Arg(8192)->Arg(16384)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
