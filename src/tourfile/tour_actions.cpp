/*
 * Forwards the tour-file commands to the form's chooser, whose flag tells saving from loading.
 */
#include "tourfile/tour_actions.h"

#include "board/module1.h"

namespace pdc {

void f_save_as_click(Module1& m) { (void)m.ui().chooseTourFile(true); }

void load_tour(Module1& m) { (void)m.ui().chooseTourFile(false); }

void f_open_click(Module1& m) {
    m.reset_click();
    load_tour(m);
}

}  // namespace pdc
