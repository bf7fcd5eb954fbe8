// SPDX-License-Identifier: MIT
#pragma once
// OptAffDlg, "Options générales": the colour gradient of the replay and the
// speed of its steps. Its Load and click handlers tell the main window the
// new gradient flag and replay delay, which it keeps in Module1; "OK"
// records a restore point and "Annuler" brings it back. The dialog knows
// nothing of the engine: it can outlive it or be destroyed first.

#include <QWidget>
#include <cstdint>

class QGroupBox;
class QPushButton;

namespace pdc {

class SpeedSlider;
class WrapCheckBox;

class OptAffDlg final : public QWidget {
    Q_OBJECT
public:
    // Creates the dialog hidden; its owner connects to it, then runs its
    // Load handler (form_load).
    explicit OptAffDlg(QWidget* parent);

    // Restore point.
    std::int32_t saved_slider = 0;
    std::int16_t saved_degrade = 0;

    // 1 ticked, 0 not.
    std::int16_t degradeValue() const;

    void form_load();
    void slider1_click();
    void degrade_click();
    void okbutton_click();
    void cancelbutton_click();

signals:
    // The user closed the dialog with its close box: it is to be destroyed.
    void closedByUser();
    // gradient_flag and delay_ms as the handlers set them.
    void gradientFlagSet(std::int16_t flag);
    void delaySet(std::int32_t ms);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WrapCheckBox* degrade = nullptr;
    QGroupBox* Frame1 = nullptr;
    SpeedSlider* Slider1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

}  // namespace pdc
