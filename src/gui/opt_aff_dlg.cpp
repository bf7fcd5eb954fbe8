// SPDX-License-Identifier: MIT
#include "gui/opt_aff_dlg.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPalette>
#include <QPushButton>

#include "gui/controls.h"
#include "gui/look.h"
#include "gui/twips.h"
#include "ui/options.h"

namespace pdc {

// Builds a fixed-size window with a tick box, a slider and two buttons, and turns changes to them
// into signals. A new gradient flag or delay goes out while the dialog is still open; OK only
// copies the current values to the restore point and hides the window. The starting values are set
// before the connections exist, so the owner hears of them only through form_load. That call must
// also come before Cancel is used, because the saved fields start at 0.
OptAffDlg::OptAffDlg(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("OptAffDlg"));
    setWindowTitle(QStringLiteral("Options générales"));
    setFixedSize(px(4410), px(2340));
    move(px(2760), px(3750));
    setFont(dialog_font());
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor::fromRgb(kActiveBorderGrey));
    setPalette(look);
    setAutoFillBackground(true);

    degrade = new WrapCheckBox(QStringLiteral("Dégradé de couleurs"), this);
    degrade->setObjectName(QStringLiteral("degrade"));
    degrade->setGeometry(twips_rect(360, 120, 2415, 615));
    degrade->setChecked(true);

    Frame1 = new QGroupBox(QStringLiteral("Vitesse de déplacement"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips_rect(240, 840, 2535, 1095));

    Slider1 = new SpeedSlider(Frame1);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    // Relative to Frame1, not to the dialog: 240 and 600 twips are 16 and 40 pixels, which puts
    // the slider at (32, 96) in the window.
    Slider1->setGeometry(twips_rect(240, 600, 2055, 375));
    Slider1->setRange(kSliderMinimum, kSliderMaximum);
    Slider1->setValue(kInitialSliderPosition);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(twips_rect(3120, 360, 1215, 375));
    CancelButton = new QPushButton(QStringLiteral("Annuler"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(twips_rect(3120, 960, 1215, 375));
    for (QPushButton* b : {OKButton, CancelButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, degrade);
    setTabOrder(degrade, Slider1);

    connect(OKButton, &QPushButton::clicked, this, &OptAffDlg::okbutton_click);
    connect(CancelButton, &QPushButton::clicked, this, &OptAffDlg::cancelbutton_click);
    // toggled, not clicked: a value set by the program runs the handler too.
    connect(degrade, &QCheckBox::toggled, this, &OptAffDlg::degrade_click);
    connect(Slider1, &SpeedSlider::clicked, this, &OptAffDlg::slider1_click);
}

std::int16_t OptAffDlg::degradeValue() const {
    return degrade->isChecked() ? 1 : 0;
}

void OptAffDlg::form_load() {
    saved_slider = Slider1->value();
    saved_degrade = degradeValue();
    emit gradientFlagSet(saved_degrade);
    emit delaySet(delay_for_slider(saved_slider));
}

void OptAffDlg::slider1_click() {
    emit delaySet(delay_for_slider(Slider1->value()));
}

void OptAffDlg::degrade_click() {
    emit gradientFlagSet(degradeValue());
}

void OptAffDlg::okbutton_click() {
    saved_slider = Slider1->value();
    saved_degrade = degradeValue();
    hide();
}

void OptAffDlg::cancelbutton_click() {
    Slider1->setValue(saved_slider);
    // If this changes the box, toggled runs degrade_click and the restored flag is sent; if the
    // box already matches, nothing is emitted.
    degrade->setChecked(saved_degrade == 1);
    hide();
}

// Neither records nor restores: changes made since the last OK are not taken back here, unlike
// with Cancel.
void OptAffDlg::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closedByUser();
}

}  // namespace pdc
