// SPDX-License-Identifier: MIT
#pragma once
// Form1: the main window, "Parcours du cavalier".
//
// It owns the window's logic (FormLogic) and connects its controls, menus
// and option dialogs to the logic's handlers. Its parts have a place each:
// the layout of the controls (main_layout), the adapter through which the
// logic reaches them (WindowOps) and what keeps the window alive, and deaf
// to input but Escape, while a handler holds the thread (StayAlive). Every
// handler runs to its end on the one user-interface thread; a run, a replay
// and the opening of a file show progress only through the refreshes the
// logic asks for. Escape stops a run at its next time refresh, and the run
// then ends as one that reached its target; the window says so in its title
// and in its description to screen readers until the board is emptied.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "gui/main_layout.h"

class QFileDialog;

namespace pdc {

class FormLogic;
struct RunRequest;
class NativeBlit;
class OptAffDlg;
class OptFindDlg;
class SquareArt;
class StayAlive;
class WindowOps;

class Form1 final : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs its Load handler; the window is not shown.
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    FormLogic& logic() { return *module_; }
    // The window as its logic sees it.
    FormOps& ops();
    StayAlive& stayAlive() { return *alive_; }

    // True while a run, a replay, the opening or the saving of a file holds
    // the thread; the handlers then take no further call.
    bool busy() const;

    // Whether the board holds a run that Escape stopped short of its target:
    // the title and the window's description to screen readers say so.
    void showStopped(bool stopped);
    bool showsStopped() const { return shows_stopped_; }
    static QString stoppedTitle();
    static QString stoppedDescription();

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
    // StayAlive::pause.
    std::function<void(int ms)> pause;
    // Ends the program: at once while a handler holds the thread, otherwise
    // by leaving the event loop.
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
    // The run of "Begin simulation" asked for as values rather than read
    // from the controls, holding the thread as the click does.
    void run(const RunRequest& request);
    // "Ouvrir" for a file named on the command line: Reset, then the file
    // read and replayed as if chosen in the dialog (which then offers it
    // again); a file that cannot be read is reported as "Ouvrir" reports it.
    void openFile(const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs a handler unless another one holds the thread, then lets the
    // squares it changed without a refresh repaint.
    template <class Handler>
    void holding(Handler&& handler);
    void connectControls();
    // A run while the thread is held, Escape watched for.
    void runHeld(const RunRequest& request);
    void discardAffDialog();
    void discardFindDialog();
    std::string defaultChooseFile(bool save);
    void defaultEndProgram();

    // Shared with the squares and the text boxes, which keep them alive for
    // as long as they draw.
    std::shared_ptr<SquareArt> art_;
    std::shared_ptr<NativeBlit> blit_;
    // A child of the window, made before the controls, whose screen-reader
    // descriptions ask it whether the window works.
    StayAlive* alive_ = nullptr;
    MainControls controls_;
    OptAffDlg* opt_aff_ = nullptr;
    OptFindDlg* opt_find_ = nullptr;
    QString last_file_name_;
    bool shows_stopped_ = false;
    // The logic uses the adapter: it is declared after it, so it goes first.
    std::unique_ptr<WindowOps> ops_;
    std::unique_ptr<FormLogic> module_;
};

}  // namespace pdc
