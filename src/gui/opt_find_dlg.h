#pragma once
// OptFindDlg, "Options de recherche": early dead-end detection, the ordering
// of moves by accessibility and "Avance aléatoire", a box that only
// reinitialises the board when clicked. The engine reads the first two boxes
// where it uses them; "OK" records a restore point and "Annuler" brings it back.

#include <QWidget>
#include <cstdint>

class QPushButton;

namespace pdc {

class FormLogic;
class WrapCheckBox;

class OptFindDlg final : public QWidget {
    Q_OBJECT
public:
    // Creates the dialog hidden and runs its Load handler.
    OptFindDlg(FormLogic& module, QWidget* parent);

    WrapCheckBox* intelligent;
    WrapCheckBox* alea;
    WrapCheckBox* excentre;
    QPushButton* CancelButton;
    QPushButton* OKButton;

    // Restore point.
    std::int16_t saved_intelligent = 0;
    std::int16_t saved_alea = 0;
    std::int16_t saved_excentre = 0;

    void form_load();
    void okbutton_click();
    void cancelbutton_click();
    void alea_click();

signals:
    // The user closed the dialog with its close box: it is to be destroyed.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void record();
    FormLogic& module_;
};

// 1 ticked, 0 not.
std::int16_t check_value(const WrapCheckBox* box);

}  // namespace pdc
