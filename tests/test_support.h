// SPDX-License-Identifier: MIT
#pragma once
// Small helpers shared by the engine tests: a headless run from a start
// square with given options, as the window would make it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/headless_form.h"

namespace test_support {

struct RunSetup {
    int start = 0;
    std::string target = "55";
    bool detection = true;
    bool ordering = true;
    bool realtime = true;
    std::optional<std::uint64_t> attempt_limit = std::nullopt;
    bool draw_each_step = false;  // keep the live display's captions step by step
};

// A form after its Load handler with the given options, not yet run.
inline std::unique_ptr<pdc::HeadlessForm> loaded_form(const RunSetup& s) {
    auto form = std::make_unique<pdc::HeadlessForm>();
    form->clock = [] { return 0.5; };
    form->live_squares = s.draw_each_step;
    form->setCheckValue(pdc::CheckBox::EarlyDetection, s.detection ? 1 : 0);
    form->setCheckValue(pdc::CheckBox::Ordering, s.ordering ? 1 : 0);
    form->engine.form_load();
    form->setCheckValue(pdc::CheckBox::LiveDisplay, s.realtime ? 1 : 0);
    form->setText(pdc::TextBox::Target, s.target);
    form->engine.attempt_limit = s.attempt_limit;
    form->engine.label1_click(static_cast<std::int16_t>(s.start));
    return form;
}

// The same form after "Begin simulation".
inline std::unique_ptr<pdc::HeadlessForm> run_form(const RunSetup& s) {
    auto form = loaded_form(s);
    form->engine.command1_click();
    return form;
}

}  // namespace test_support
