// SPDX-License-Identifier: MIT
#pragma once
// Start-up values of the option dialogs, shared by the Qt dialogs and the
// headless form.

#include <cstdint>

namespace pdc {

// Position 5 of the speed slider: 300 ms a step, so a full replay of 64 steps
// lasts about 19 seconds, slow enough to follow the knight, short enough to
// watch to the end.
inline constexpr int kInitialSliderPosition = 5;
inline constexpr int kSliderMinimum = 0;
inline constexpr int kSliderMaximum = 10;

constexpr std::int32_t delay_for_slider(std::int32_t position) {
    return (6 - position) * 300;
}

}  // namespace pdc
