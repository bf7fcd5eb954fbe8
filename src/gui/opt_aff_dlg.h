#pragma once
// OptAffDlg, "Options générales": the colour gradient of the replay and the
// speed of its steps. Its Load and click handlers keep Module1's
// gradient_flag and delay_ms up to date; "OK" records a restore point and
// "Annuler" brings it back.

#include <QWidget>
#include <cstdint>

class QGroupBox;
class QPushButton;

namespace pdc {

class Module1;
class SpeedSlider;
class WrapCheckBox;

class OptAffDlg final : public QWidget {
    Q_OBJECT
public:
    // Creates the dialog hidden and runs its Load handler.
    OptAffDlg(Module1& module, QWidget* parent);

    WrapCheckBox* degrade;
    QGroupBox* Frame1;
    SpeedSlider* Slider1;
    QPushButton* OKButton;
    QPushButton* CancelButton;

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Module1& module_;
};

}  // namespace pdc
