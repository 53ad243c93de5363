#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

#include "game/core/StageFile.h"

namespace shipped {

/// One shipped replay: content/replays/NN-clear.json or NN-lose.json.
struct ReplayCase {
    int stage;
    bool clear;
};

inline void PrintTo(const ReplayCase& c, std::ostream* out) { *out << "stage " << c.stage << (c.clear ? " clear" : " lose"); }

/// The clear and the lose replay of every shipped stage, in stage order.
inline std::vector<ReplayCase> ShippedReplays()
{
    std::vector<ReplayCase> cases;
    const std::size_t count = PEL::Data::LoadStageFolder(PEL::Data::DefaultStageFolder()).stages.size();
    for (int stage = 1; stage <= static_cast<int>(count); ++stage) {
        cases.push_back({stage, true});
        cases.push_back({stage, false});
    }
    return cases;
}

} // namespace shipped
