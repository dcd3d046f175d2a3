#pragma once

#include <string>

#include "platform/CLineServer.h"
#include "sim/CSimWorld.h"
#include "sim/SimVerbs.h"

// Changes the world while Zarnwell runs: each line is a verb of SimVerbs()
// applied to the world, answered "ok ..." or "error: ...".
class CSimControlServer : public CLineServer {
public:
    CSimControlServer(CSimWorld& world, std::string path)
        : CLineServer(std::move(path), [&world](std::string_view line) { return SimAnswer(world, line); })
    {
    }
};
