// SPDX-License-Identifier: MIT
#include "gui/opt_find_dlg.h"

#include <QCloseEvent>
#include <QPushButton>

#include "gui/controls.h"
#include "gui/look.h"
#include "gui/twips.h"
#include "ui/form_logic.h"

namespace pdc {

namespace {
// Builds a window of three tick boxes and two buttons, and keeps a copy of the ticks that Cancel
// can put back. Two of the boxes are passive: other code asks for their state when it needs it,
// and no signal tells of a change. The third is the reverse, announced through aleaClicked at each
// change, with no accessor for its value. Loading and OK both go through record, so each replaces
// the whole restore point.
std::int16_t check_value(const WrapCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}
}  // namespace

OptFindDlg::OptFindDlg(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("OptFindDlg"));
    setWindowTitle(QStringLiteral("Options de recherche"));
    // Only a starting size, 321 by 158 pixels: the user may resize the window, but without a
    // layout the controls stay where they are placed.
    resize(px(4815), px(2370));
    setFont(dialog_font());

    intelligent = new WrapCheckBox(QStringLiteral("Détection précoce des blocages"), this);
    intelligent->setObjectName(QStringLiteral("intelligent"));
    intelligent->setGeometry(twips_rect(360, 840, 1695, 555));
    intelligent->setChecked(true);

    alea = new WrapCheckBox(QStringLiteral("Avance aléatoire"), this);
    alea->setObjectName(QStringLiteral("alea"));
    alea->setGeometry(twips_rect(360, 360, 2175, 255));

    excentre = new WrapCheckBox(QStringLiteral("favoriser les cases excentrées"), this);
    excentre->setObjectName(QStringLiteral("excentre"));
    excentre->setGeometry(twips_rect(360, 1680, 1575, 375));
    excentre->setChecked(true);

    CancelButton = new QPushButton(QStringLiteral("Annuler"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(twips_rect(3240, 960, 1215, 375));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(twips_rect(3240, 360, 1215, 375));
    for (QPushButton* b : {OKButton, CancelButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Tab order differs from the order on screen: it starts at the middle box, 56 pixels down,
    // then goes to the top one at 24.
    setTabOrder(intelligent, alea);
    setTabOrder(alea, excentre);
    setTabOrder(excentre, CancelButton);
    setTabOrder(CancelButton, OKButton);

    connect(OKButton, &QPushButton::clicked, this, &OptFindDlg::okbutton_click);
    connect(CancelButton, &QPushButton::clicked, this, &OptFindDlg::cancelbutton_click);
    // toggled, not clicked: a value set by the program runs the handler too.
    connect(alea, &QCheckBox::toggled, this, &OptFindDlg::alea_click);

    // Has to follow the setChecked calls above, so that the first restore point is 1, 0, 1 and not
    // the zeros of the fields.
    form_load();
}

std::int16_t OptFindDlg::intelligentValue() const {
    return check_value(intelligent);
}

std::int16_t OptFindDlg::excentreValue() const {
    return check_value(excentre);
}

// Leaves the restore point alone: if 1 was saved and the program unticks the box, a later Cancel
// ticks it again.
void OptFindDlg::setIntelligent(bool ticked) {
    intelligent->setChecked(ticked);
}

void OptFindDlg::setExcentre(bool ticked) {
    excentre->setChecked(ticked);
}

void OptFindDlg::record() {
    saved_intelligent = check_value(intelligent);
    saved_alea = check_value(alea);
    saved_excentre = check_value(excentre);
}

void OptFindDlg::form_load() {
    record();
}

void OptFindDlg::okbutton_click() {
    record();
    hide();
}

void OptFindDlg::cancelbutton_click() {
    excentre->setChecked(saved_excentre == 1);
    intelligent->setChecked(saved_intelligent == 1);
    // Comes after the other two boxes: if it changes, aleaClicked is emitted from inside this
    // call, and a directly connected receiver then reads their restored values.
    alea->setChecked(saved_alea == 1);
    hide();
}

void OptFindDlg::alea_click() {
    emit aleaClicked();
}

void OptFindDlg::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closedByUser();
}

}  // namespace pdc
