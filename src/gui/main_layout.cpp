// SPDX-License-Identifier: MIT
#include "gui/main_layout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <iterator>
#include <utility>

#include "board/squares.h"
#include "gui/controls.h"
#include "gui/look.h"
#include "gui/square_label.h"
#include "gui/twips.h"
#include "ui/board_layout.h"

namespace pdc {

namespace {

// Builds the main window's widgets at fixed places given in twips and hands back raw pointers to
// them. Small helpers create and name single controls; build_board, build_controls and build_menus
// fill one MainControls, and a last pass adds what a screen reader announces. That pass reads
// captions, tool tips and the board's object name, so it must follow the builders. Qt's parent
// links own the widgets, so the pointers are valid only while the window lives. No layout manager
// places the controls inside the client area, whose size is therefore fixed.
QLabel* make_label(const QString& caption, QWidget* parent, const char* name, QRect geometry,
                   const QFont& font) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(geometry);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The caller chooses the horizontal alignment only; vertical centring is added here. A null blit
// is passed on as it is.
TextBoxEdit* make_text_box(QWidget* parent, const char* name, QRect geometry, const QFont& font,
                           Qt::Alignment alignment, const QString& text,
                           const std::shared_ptr<NativeBlit>& blit) {
    auto* edit = new TextBoxEdit(text, blit, parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(geometry);
    edit->setFont(font);
    edit->setAlignment(alignment | Qt::AlignVCenter);
    return edit;
}

QListWidget* make_list(QWidget* parent, const char* name, QRect geometry, const QFont& font,
                       const QStringList& items, const QString& tip) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setGeometry(geometry);
    list->setFont(font);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setToolTip(tip);
    for (int i = 0; i < items.size(); ++i) {
        // Constructing the item with the list as parent also appends it, so no addItem call is
        // needed; one would be a second insertion.
        auto* item = new QListWidgetItem(items[i], list);
        // Each item carries its position from 0, apart from its text: "C" in the column list holds
        // 2, and "1" in the row list holds 0.
        item->setData(Qt::UserRole, i);
    }
    return list;
}

QPushButton* make_button(const QString& caption, QWidget* parent, const char* name, QRect geometry,
                         const QFont& font) {
    auto* button = new WrapButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(geometry);
    button->setFont(font);
    return button;
}

QAction* add_item(QMenu* menu, const QString& caption, const char* name) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromUtf8(name));
    return item;
}

// Fills Label1 and Label2. Squares become children of the board widget, while the coordinate
// letters and digits are children of the client area, around it.
void build_board(MainControls& c, QWidget* client, const std::shared_ptr<SquareArt>& art,
                 const std::shared_ptr<NativeBlit>& blit) {
    namespace layout = board_layout;
    // The squares sit on a board of their own, so that squares with native
    // windows leave every other control alien.
    auto* board = new QWidget(client);
    board->setObjectName(QStringLiteral("board"));
    board->setGeometry(
        twips_rect(layout::kLeft, layout::kTop, 8 * layout::kSquare, 8 * layout::kSquare));
    for (int n = 0; n < kSquares; ++n) {
        auto* square = new SquareLabel(n, art, blit, board);
        square->setObjectName(QStringLiteral("Label1_%1").arg(n));
        const layout::Place at = layout::square_place(n);
        // square_place answers in client coordinates, but a child's geometry is relative to its
        // parent, so the board's own origin is taken off. Without this the squares would be
        // shifted by the board's offset a second time.
        square->setGeometry(twips_rect(at.left, at.top, layout::kSquare, layout::kSquare)
                                .translated(-px(layout::kLeft), -px(layout::kTop)));
        c.Label1[static_cast<std::size_t>(n)] = square;
    }

    const QFont font = form_font(Face::SansSerif, 12, true);
    for (const layout::Coordinate& k : layout::kCoordinates) {
        // The name needs a variable of its own: constData points into it, and it has to last until
        // make_label has copied the text.
        const QByteArray name = "Label2_" + QByteArray::number(k.index);
        // The table's index picks the slot, not the order of the loop, so each index must lie
        // between 0 and 15.
        c.Label2[static_cast<std::size_t>(k.index)] = make_label(
            QString(QLatin1Char(k.caption)), client, name.constData(),
            twips_rect(k.left, k.top, layout::kCoordinateSide, layout::kCoordinateSide), font);
    }
}

// Siblings created later are stacked above earlier ones, so the order of the calls here decides
// what covers what.
void build_controls(MainControls& c, QWidget* client, const std::shared_ptr<NativeBlit>& blit) {
    const QFont sans = form_font(Face::SansSerif, 9.75, true);
    const QFont sans12 = form_font(Face::SansSerif, 12, true);
    const QFont narrow = form_font(Face::Narrow, 12, true);

    // Labels first: they lie beneath the controls they overlap.
    c.duree =
        make_label(QStringLiteral("temps"), client, "durée", twips_rect(240, 270, 735, 375), sans);
    c.Label6 = make_label(QStringLiteral("avance"), client, "Label6",
                          twips_rect(2640, 270, 735, 375), sans);
    // This label ends at 5040 + 735 = 5775 twips, 15 past the left edge of Text4 at 5760; made
    // after the box, it would cover that strip.
    c.Label7 = make_label(QStringLiteral("recule"), client, "Label7",
                          twips_rect(5040, 270, 735, 375), sans);
    c.Label8 = make_label(QStringLiteral("affichage TR"), client, "Label8",
                          twips_rect(120, 5040, 1455, 255), sans);
    c.Label4 = make_label(QStringLiteral("indice max"), client, "Label4",
                          twips_rect(120, 5520, 1215, 495), sans);
    c.label5 = make_label(QStringLiteral("Objectif"), client, "label5",
                          twips_rect(120, 6120, 1095, 375), sans);

    c.Command1 = make_button(QStringLiteral("Begin simulation"), client, "Command1",
                             twips_rect(120, 840, 1575, 735), sans);
    c.reset = make_button(QStringLiteral("Reset"), client, "reset",
                          twips_rect(120, 1680, 1575, 735), sans);
    c.progress = make_button(QStringLiteral("Progression"), client, "progress",
                             twips_rect(120, 2520, 1575, 735), sans);

    const QString zero = QStringLiteral("0");
    c.Text1 = make_text_box(client, "Text1", twips_rect(1320, 5520, 615, 435), narrow,
                            Qt::AlignLeft, zero, blit);
    c.Text2 = make_text_box(client, "Text2", twips_rect(1320, 6120, 615, 435), narrow,
                            Qt::AlignLeft, zero, blit);
    c.Text3 = make_text_box(client, "Text3", twips_rect(3480, 240, 1335, 435), narrow,
                            Qt::AlignRight, zero, blit);
    c.Text4 = make_text_box(client, "Text4", twips_rect(5760, 240, 1335, 435), narrow,
                            Qt::AlignRight, zero, blit);
    // Starts with a space where the other boxes start with "0", so it looks empty until a time is
    // written.
    c.temps = make_text_box(client, "temps", twips_rect(960, 240, 1455, 435), narrow,
                            Qt::AlignRight, QStringLiteral(" "), blit);

    c.Check1 = new QCheckBox(QStringLiteral("Check1"), client);
    c.Check1->setObjectName(QStringLiteral("Check1"));
    c.Check1->setGeometry(twips_rect(1680, 4920, 255, 555));
    c.Check1->setFont(form_font(Face::SansSerif, 13.5, true));

    c.Frame1 = new QGroupBox(QStringLiteral("Case de départ"), client);
    c.Frame1->setObjectName(QStringLiteral("Frame1"));
    c.Frame1->setGeometry(twips_rect(120, 3480, 1815, 1335));
    c.Frame1->setFont(sans);
    // Places inside the frame are relative to the frame: a top of 360 here is 3480 + 360 = 3840 in
    // the client area. Member 1 of Label3 stays null, so a loop over the array has to check for
    // it.
    c.Label3[2] = make_label(QStringLiteral("colonne"), c.Frame1, "Label3_2",
                             twips_rect(120, 360, 1095, 255), sans);
    c.Label3[0] = make_label(QStringLiteral("ligne"), c.Frame1, "Label3_0",
                             twips_rect(120, 840, 1095, 255), sans);
    // Both frame labels end at 120 + 1095 = 1215, past the lists' left edge at 1080, so the lists
    // are made after them to stay on top.
    c.init_colonne =
        make_list(c.Frame1, "init_colonne", twips_rect(1080, 360, 615, 375), sans12,
                  {"A", "B", "C", "D", "E", "F", "G", "H"}, QStringLiteral("indice de colonne"));
    c.init_ligne =
        make_list(c.Frame1, "init_ligne", twips_rect(1080, 840, 615, 360), sans12,
                  {"1", "2", "3", "4", "5", "6", "7", "8"}, QStringLiteral("indice de ligne"));

    // The Tab key follows this array, not the order of creation: progress is made with the other
    // buttons but is reached last.
    QWidget* tab_order[] = {c.Command1, c.reset, c.Text1,        c.Text2,      c.Text3,   c.Text4,
                            c.Check1,   c.temps, c.init_colonne, c.init_ligne, c.progress};
    // Links neighbours from first to last, ten pairs for eleven controls. Each call puts the
    // second widget right after the first, so the pairs must be taken in this order to form one
    // chain.
    for (std::size_t i = 0; i + 1 < std::size(tab_order); ++i)
        QWidget::setTabOrder(tab_order[i], tab_order[i + 1]);
}

// The menu bar owns the menus and each menu owns its actions. An ampersand in a caption marks the
// access key and is not shown as a character.
void build_menus(MainControls& c, QMainWindow& window) {
    c.file = window.menuBar()->addMenu(QStringLiteral("&Fichier"));
    c.file->setObjectName(QStringLiteral("file"));
    c.f_open = add_item(c.file, QStringLiteral("Ouvrir"), "f_open");
    c.f_save_as = add_item(c.file, QStringLiteral("Enregistrer sous"), "f_save_as");
    c.f_quit = add_item(c.file, QStringLiteral("&Quitter"), "f_quit");
    c.f_option = window.menuBar()->addMenu(QStringLiteral("&Options"));
    c.f_option->setObjectName(QStringLiteral("f_option"));
    c.f_affich = add_item(c.f_option, QStringLiteral("Option d'&affichage "), "f_affich");
    c.f_find = add_item(c.f_option, QStringLiteral("Option de &recherche"), "f_find");
}

void describe_for_screen_readers(const MainControls& c, QWidget* client) {
    // Each label names the box beside it, as a screen reader announces it;
    // a buddy changes nothing on screen (no caption has an access key).
    const std::pair<QLabel*, QWidget*> named[] = {
        {c.duree, c.temps},
        {c.Label6, c.Text3},
        {c.Label7, c.Text4},
        {c.Label4, c.Text1},
        {c.label5, c.Text2},
        {c.Label8, c.Check1},
        {c.Label3[2], c.init_colonne},
        {c.Label3[0], c.init_ligne},
    };
    // For the two lists the name set here is only provisional, as the next loop replaces it with a
    // fuller one; the buddy link stays.
    for (const auto& [label, box] : named) {
        label->setBuddy(box);
        box->setAccessibleName(label->text());
    }
    // The lists: the frame they stand in, and what their tool tips say.
    for (QListWidget* list : {c.init_colonne, c.init_ligne}) {
        // The column list is announced as "Case de départ : indice de colonne". The tool tip must
        // already be set, which make_list does.
        list->setAccessibleName(c.Frame1->title() + QStringLiteral(" : ") + list->toolTip());
        list->setAccessibleDescription(list->toolTip());
    }
    // MainControls has no member for the board, so it is found by the object name build_board gave
    // it. If the two names differ, the board merely goes without its accessible name, with no
    // error.
    if (auto* board = client->findChild<QWidget*>(QStringLiteral("board")))
        board->setAccessibleName(QStringLiteral("Échiquier"));
}

}  // namespace

// Without a default case, a compiler that checks enum switches can point out a TextBox value added
// later. Null is returned for a value that matches no case.
TextBoxEdit* MainControls::textBox(TextBox box) const {
    switch (box) {
        case TextBox::MaxIndex:
            return Text1;
        case TextBox::Target:
            return Text2;
        case TextBox::Forward:
            return Text3;
        case TextBox::Back:
            return Text4;
        case TextBox::Time:
            return temps;
    }
    return nullptr;
}

// Anything other than StartRow yields the column list, so a third ListBox value would need a case
// of its own.
QListWidget* MainControls::listBox(ListBox list) const {
    return list == ListBox::StartRow ? init_ligne : init_colonne;
}

MainControls lay_out_main_window(QMainWindow& window, const std::shared_ptr<SquareArt>& art,
                                 const std::shared_ptr<NativeBlit>& blit) {
    MainControls c;
    // The window's own font; every control sets its own, and the menu bar
    // keeps the platform's menu font, as menus always do.
    window.setFont(form_font(Face::SansSerif, 24, true));
    // The bar is a child of the window and would otherwise take on the large font just set.
    // QApplication::font with a widget gives the application's default for that widget's class.
    window.menuBar()->setFont(QApplication::font(window.menuBar()));

    auto* client = new QWidget(&window);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(px(7665), px(6630));
    window.setCentralWidget(client);
    build_board(c, client, art, blit);
    build_controls(c, client, blit);
    build_menus(c, window);
    // Runs last because it dereferences controls made by build_board and build_controls.
    describe_for_screen_readers(c, client);
    return c;
}

}  // namespace pdc
