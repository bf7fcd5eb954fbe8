// SPDX-License-Identifier: MIT
#pragma once
// The main window's layout: the controls of the design at their places and
// in their fonts, the board of 64 squares with its coordinates (from the
// table of ui/board_layout.h), the two menus, and the names a screen reader
// reads. It builds the window's parts and connects nothing: the window wires
// them to its handlers.

#include <array>
#include <memory>

#include "ui/form_ops.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QMenu;
class QPushButton;

namespace pdc {

class NativeBlit;
class SquareArt;
class SquareLabel;
class TextBoxEdit;

// The controls, by their names in the design.
struct MainControls {
    QPushButton* Command1 = nullptr;
    QPushButton* reset = nullptr;
    QPushButton* progress = nullptr;
    TextBoxEdit* Text1 = nullptr;
    TextBoxEdit* Text2 = nullptr;
    TextBoxEdit* Text3 = nullptr;
    TextBoxEdit* Text4 = nullptr;
    TextBoxEdit* temps = nullptr;
    QCheckBox* Check1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QListWidget* init_colonne = nullptr;
    QListWidget* init_ligne = nullptr;
    std::array<QLabel*, 3> Label3{};  // members 0 ("ligne") and 2 ("colonne")
    QLabel* duree = nullptr;          // "durée" in the design
    QLabel* Label4 = nullptr;
    QLabel* label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    std::array<SquareLabel*, 64> Label1{};
    std::array<QLabel*, 16> Label2{};
    QMenu* file = nullptr;
    QMenu* f_option = nullptr;
    QAction* f_open = nullptr;
    QAction* f_save_as = nullptr;
    QAction* f_quit = nullptr;
    QAction* f_affich = nullptr;
    QAction* f_find = nullptr;

    // The text box that shows what box stands for.
    TextBoxEdit* textBox(TextBox box) const;
    QListWidget* listBox(ListBox list) const;
};

// Builds the client area (the board, the controls) and the menus of window,
// whose squares draw with art and, when it is not null, blit.
MainControls lay_out_main_window(QMainWindow& window, const std::shared_ptr<SquareArt>& art,
                                 const std::shared_ptr<NativeBlit>& blit);

}  // namespace pdc
