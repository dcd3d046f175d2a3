/*
 * Keeps the phones by name and, on each Settle, judges every phone against the access point's SSID
 * and generation, then gives joined phones addresses through the caller's lease function. Add and
 * Remove only edit the list; states change only inside Settle, and Views reports what the last
 * Settle left.
 */
#include "sim/CSimPhones.h"

#include <algorithm>

void CSimPhones::Add(Ms now, const SimPhone& phone)
{
    Entry entry;
    entry.phone = phone;
    entry.arrivedAt = now;
    for (Entry& known : entries) {
        if (known.phone.name == phone.name) {
            known = entry; // told again: it forgets what it knew and starts over
            return;
        }
    }
    entries.push_back(entry);
}

bool CSimPhones::Remove(std::string_view name)
{
    // Erase-remove drops every entry of that name; the result tells whether at least one was
    // there.
    auto end = std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.phone.name == name; });
    bool removed = end != entries.end();
    entries.erase(end, entries.end());
    return removed;
}

void CSimPhones::Settle(Ms now, const CSimAccessPoint& accessPoint, bool apUp, Ms joinDelay,
                        const std::function<std::string(const std::vector<std::string>& taken)>& lease)
{
    for (Entry& entry : entries) {
        // Told no name, its owner picks the access point it sees; from then on
        // the phone looks for that name only.
        if (apUp && entry.phone.ssid.empty())
            entry.phone.ssid = accessPoint.Ssid();
        bool near = apUp && entry.phone.ssid == accessPoint.Ssid();
        // A phone is judged again when it is out of reach or the access point's generation differs
        // from the one it was judged against; while away its generation is -1, so this reset runs
        // on every Settle until it is near.
        if (!near || entry.generation != accessPoint.Generation()) {
            // Dropped: it tries again, from scratch, against the new settings.
            entry.generation = near ? accessPoint.Generation() : -1;
            // The attempt waits from the later of the access point's last change and the phone's
            // arrival: with a change at 1000 ms, arrival at 4000 ms and a 2000 ms delay, it tries
            // at 6000 ms.
            entry.triesAt = std::max(accessPoint.ChangedAt(), entry.arrivedAt) + joinDelay;
            entry.fits = near && accessPoint.Admits(entry.phone);
            entry.state = PhoneAway;
            entry.address.clear();
        }
        if (!near || now < entry.triesAt)
            continue;
        // Past triesAt the verdict worked out at the reset takes effect; later Settles only set
        // the same state again.
        entry.state = entry.fits ? PhoneJoined : PhoneRefused;
    }
    // Leasing is a second pass, and the taken list is rebuilt for each phone, so it includes
    // addresses handed out earlier in this same pass; an empty lease leaves the phone to ask again
    // at the next Settle.
    for (Entry& entry : entries) {
        if (entry.state != PhoneJoined || !entry.address.empty())
            continue;
        std::vector<std::string> taken;
        for (const Entry& other : entries)
            if (!other.address.empty())
                taken.push_back(other.address);
        entry.address = lease(taken);
    }
}

std::vector<SimPhoneView> CSimPhones::Views() const
{
    std::vector<SimPhoneView> views;
    for (const Entry& entry : entries)
        views.push_back({entry.phone, entry.state, entry.address});
    return views;
}
