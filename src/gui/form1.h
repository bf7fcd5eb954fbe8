#pragma once
// Form1: the main window, "Parcours du cavalier".
//
// It lays out the board of 64 squares, their coordinates, the counters, the
// target, the start-square lists, the buttons and the menus, owns the Module1
// that runs on it and is the FormOps through which the engine reaches the
// controls. Every handler runs to its end on the one user-interface thread;
// a run, a replay and the opening of a file show progress only through the
// refreshes the engine asks for, and take no input until they end.

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "form/form_ops.h"

class QAction;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QCheckBox;

namespace pdc {

class FormLogic;
class NativeBlit;
class OptAffDlg;
class OptFindDlg;
class SquareArt;
class SquareLabel;

class Form1 final : public QMainWindow, public FormOps {
    Q_OBJECT
public:
    // Builds the window and runs its Load handler; the window is not shown.
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    FormLogic& module() { return *module_; }

    // The controls, by their names in the design.
    QPushButton* Command1;
    QPushButton* reset;
    QPushButton* progress;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QLineEdit* temps;
    QCheckBox* Check1;
    QGroupBox* Frame1;
    QListWidget* init_colonne;
    QListWidget* init_ligne;
    std::array<QLabel*, 3> Label3{};  // members 0 ("ligne") and 2 ("colonne")
    QLabel* duree;                    // "durée" in the design
    QLabel* Label4;
    QLabel* label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    std::array<SquareLabel*, 64> Label1{};
    std::array<QLabel*, 16> Label2{};
    QMenu* file;
    QMenu* f_option;
    QAction* f_open;
    QAction* f_save_as;
    QAction* f_quit;
    QAction* f_affich;
    QAction* f_find;

    // The option dialogs, created on first use; null while one is destroyed
    // (closed by its close box) and not needed yet.
    OptAffDlg* optAffDlg() const { return opt_aff_; }
    OptFindDlg* optFindDlg() const { return opt_find_; }
    // The dialogs, created (and loaded) first when they do not exist.
    OptAffDlg& affDialog();
    OptFindDlg& findDialog();

    // What the window does with the outside world; each has a default and
    // can be replaced (the tests never open a dialog, wait or quit).
    // The file dialog: the full name chosen, or "" when cancelled.
    std::function<std::string(bool save)> choose_file;
    // Shows a tour-file error to the user.
    std::function<void(const QString& message)> show_file_error;
    // The pause between replay steps; called only for ms > 0.
    std::function<void(int ms)> pause;
    // Ends the program.
    std::function<void()> end_program;

    // The file dialog as the default chooser shows it: titled "Enregistrer
    // sous ...", suffix "pcv", filter "*.pcv", the last name chosen selected.
    std::unique_ptr<QFileDialog> makeFileDialog(bool save);
    QString lastFileName() const { return last_file_name_; }

    // Handlers.
    void form_load();
    void reset_click();
    void label1_click(int index);
    void f_quit_click();
    void f_affich_click();
    void f_find_click();
    void f_open_click();
    void f_save_as_click();
    void command1_click();
    void progress_click();

    // FormOps.
    void setCaption(int n, std::string_view caption) override;
    void setForeColor(int n, Colour c) override;
    void setBackColor(int n, Colour c) override;
    void refreshSquare(int n) override;
    std::string text(TextBox box) const override;
    void setText(TextBox box, std::string_view value) override;
    void refreshText(TextBox box) override;
    int listIndex(ListBox list) const override;
    void setListIndex(ListBox list, int position) override;
    int checkValue(CheckBox box) override;
    void setCheckValue(CheckBox box, int value) override;
    void loadOptionDialogs() override;
    std::string chooseTourFile(bool save) override;
    void reportFileError(std::string_view message) override;
    double timeOfDay() override;
    void sleepMs(int ms) override;

    QLineEdit* textBox(TextBox box) const;
    QListWidget* listBox(ListBox list) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A text box as the engine sees it: its text kept as UTF-8, and whether
    // the text changed since the box was last painted.
    struct TextState {
        QLineEdit* edit = nullptr;
        std::string value;
        bool unpainted = false;
    };

    void buildControls(QWidget* client);
    void buildBoard(QWidget* client);
    void buildMenus();
    // Squares changed without a refresh are repainted in the window's
    // ordinary course once the handler returns (or a modal dialog opens).
    void repaintChangedSquares();
    void discardAffDialog();
    void discardFindDialog();
    std::string defaultChooseFile(bool save);

    std::unique_ptr<SquareArt> art_;
    std::unique_ptr<NativeBlit> blit_;
    std::array<TextState, 5> texts_;
    bool setting_text_ = false;
    OptAffDlg* opt_aff_ = nullptr;
    OptFindDlg* opt_find_ = nullptr;
    QString last_file_name_;
    std::unique_ptr<FormLogic> module_;
};

}  // namespace pdc
