#pragma once

#include <functional>
#include <string>

class CUiDriver;
class CWindow;
class CSimWorld;

// Every look of the WPS window over the simulated world: the choice, the
// adapter's PIN, an attempt running, the success, each failure and the
// window with WPS unavailable. Its routers are pressed in `world`.
void PhotographWpsWindows(CUiDriver& driver, CWindow& owner, CSimWorld& world,
                          const std::function<void(CWindow&, const std::string&)>& save);
