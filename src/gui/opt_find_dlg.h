// SPDX-License-Identifier: MIT
#pragma once
// OptFindDlg, "Options de recherche": early dead-end detection, the ordering
// of moves by accessibility and "Avance aléatoire", a box whose click only
// asks the main window to reinitialise the board. The engine reads the first
// two boxes through the main window where it uses them; "OK" records a
// restore point and "Annuler" brings it back.

#include <QWidget>
#include <cstdint>

class QPushButton;

namespace pdc {

class WrapCheckBox;

class OptFindDlg final : public QWidget {
    Q_OBJECT
public:
    // Creates the dialog hidden and runs its Load handler.
    explicit OptFindDlg(QWidget* parent);

    // The boxes the engine reads and writes: 1 ticked, 0 not.
    std::int16_t intelligentValue() const;
    std::int16_t excentreValue() const;
    void setIntelligent(bool ticked);
    void setExcentre(bool ticked);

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
    // The Click handler of "Avance aléatoire": the board is to be set up again.
    void aleaClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void record();
    WrapCheckBox* intelligent = nullptr;
    WrapCheckBox* alea = nullptr;
    WrapCheckBox* excentre = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* OKButton = nullptr;
};

}  // namespace pdc
