// SPDX-License-Identifier: MIT
#pragma once
// Form1: the main window, "Parcours du cavalier".
//
// It lays out the board of 64 squares, their coordinates, the counters, the
// target, the start-square lists, the buttons and the menus, owns the Module1
// that runs on it and is the FormOps through which the engine reaches the
// controls. Every handler runs to its end on the one user-interface thread;
// a run, a replay and the opening of a file show progress only through the
// refreshes the engine asks for, and take no input until they end. Meanwhile
// the window stays alive: from the engine's time refreshes and inside the
// replay's pauses it lets Qt handle every event but user input, so that it
// repaints what is uncovered, answers the window manager and the screen
// reader, and ends the program when its close box is used.

#include <QMainWindow>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ui/form_ops.h"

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
class TextBoxEdit;

class Form1 final : public QMainWindow, public FormOps {
    Q_OBJECT
public:
    // Builds the window and runs its Load handler; the window is not shown.
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    FormLogic& module() { return *module_; }

    // True while a run, a replay, the opening or the saving of a file holds
    // the thread; the handlers then take no further call.
    bool busy() const { return busy_ != 0; }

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
    // The pause between replay steps; called only for ms > 0. By default
    // pauseAlive.
    std::function<void(int ms)> pause;
    // Ends the program: at once while a handler holds the thread, otherwise
    // by leaving the event loop.
    std::function<void()> end_program;

    // Lets Qt handle what has arrived except user input (held back and
    // handed on once the handler has ended), at most once every
    // kStayAliveEvery. The close box is not input: it ends the program.
    void stayAlive();
    // Sleeps ms milliseconds, staying alive meanwhile.
    void pauseAlive(int ms);
    static constexpr std::chrono::milliseconds kStayAliveEvery{25};
    // How long each of those turns lasts while a screen reader listens.
    static constexpr std::chrono::milliseconds kScreenReaderTime{5};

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
    // "Ouvrir" for a file named on the command line: Reset, then the file
    // read and replayed as if chosen in the dialog (which then offers it
    // again); a file that cannot be read is reported as "Ouvrir" reports it.
    void openFile(const QString& name);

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Marks a handler as holding the thread; false when one already does
    // (a call that arrives while Qt is kept alive during a run).
    class Hold;
    class InputHold;
    void processAllButInput(std::chrono::milliseconds at_least);

    void buildControls(QWidget* client);
    void buildBoard(QWidget* client);
    void buildMenus();
    void describeForScreenReaders();
    // Squares changed without a refresh are repainted in the window's
    // ordinary course once the handler returns (or a modal dialog opens).
    void repaintChangedSquares();
    void discardAffDialog();
    void discardFindDialog();
    std::string defaultChooseFile(bool save);
    void defaultEndProgram();
    QListWidget* listBox(ListBox list) const;

    // The controls, by their names in the design.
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

    // Shared with the squares and the text boxes, which keep them alive for
    // as long as they draw.
    std::shared_ptr<SquareArt> art_;
    std::shared_ptr<NativeBlit> blit_;
    // The engine's view of the text boxes: their texts as UTF-8.
    std::array<TextBoxEdit*, 5> boxes_{};
    std::array<std::string, 5> texts_;
    bool setting_text_ = false;
    bool busy_ = false;
    std::unique_ptr<InputHold> input_hold_;
    std::chrono::steady_clock::time_point next_stay_alive_{};
    OptAffDlg* opt_aff_ = nullptr;
    OptFindDlg* opt_find_ = nullptr;
    QString last_file_name_;
    std::unique_ptr<FormLogic> module_;
};

}  // namespace pdc
