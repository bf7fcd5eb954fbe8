// SPDX-License-Identifier: MIT
#include "gui/form1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <utility>

#include "gui/look.h"
#include "gui/native_blit.h"
#include "gui/opt_aff_dlg.h"
#include "gui/opt_find_dlg.h"
#include "gui/square_label.h"
#include "gui/stay_alive.h"
#include "gui/twips.h"
#include "gui/window_ops.h"
#include "ui/form_logic.h"
#include "ui/tour_actions.h"

namespace pdc {

namespace {
const QString kTitle = QStringLiteral("Parcours du cavalier");
}  // namespace

Form1::Form1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      art_(std::make_shared<SquareArt>(form_font(Face::LineDraw, 18, true))),
      blit_(NativeBlit::create()),
      alive_(new StayAlive(*this)),
      controls_(lay_out_main_window(*this, art_, blit_)),
      ops_(std::make_unique<WindowOps>(*this, controls_, *alive_)),
      module_(std::make_unique<FormLogic>(*ops_)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(px(2445), px(1050));
    connectControls();

    choose_file = [this](bool save) { return defaultChooseFile(save); };
    show_file_error = [this](const QString& message) {
        QMessageBox::critical(this, kTitle, message);
    };
    pause = [this](int ms) { alive_->pause(ms); };
    end_program = [this] { defaultEndProgram(); };

    form_load();
}

Form1::~Form1() {
    // The controls and the option dialogs reach the logic through their
    // connections to this window, which would last until QObject's
    // destructor, after the members are gone, while Qt deletes the children:
    // they are cut here, while the logic still lives.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

FormOps& Form1::ops() {
    return *ops_;
}

bool Form1::busy() const {
    return alive_->working();
}

QString Form1::stoppedTitle() {
    return kTitle + QStringLiteral(" - recherche arrêtée");
}

QString Form1::stoppedDescription() {
    return QStringLiteral("Recherche arrêtée par Échap avant l'objectif");
}

void Form1::showStopped(bool stopped) {
    if (stopped == shows_stopped_) return;
    shows_stopped_ = stopped;
    setWindowTitle(stopped ? stoppedTitle() : kTitle);
    setAccessibleDescription(stopped ? stoppedDescription() : QString());
}

void Form1::connectControls() {
    const MainControls& c = controls_;
    for (SquareLabel* square : c.Label1)
        connect(square, &SquareLabel::clicked, this, &Form1::label1_click);
    connect(c.Command1, &QPushButton::clicked, this, &Form1::command1_click);
    connect(c.reset, &QPushButton::clicked, this, &Form1::reset_click);
    connect(c.progress, &QPushButton::clicked, this, &Form1::progress_click);
    connect(c.f_open, &QAction::triggered, this, &Form1::f_open_click);
    connect(c.f_save_as, &QAction::triggered, this, &Form1::f_save_as_click);
    connect(c.f_quit, &QAction::triggered, this, &Form1::f_quit_click);
    connect(c.f_affich, &QAction::triggered, this, &Form1::f_affich_click);
    connect(c.f_find, &QAction::triggered, this, &Form1::f_find_click);
}

// --- Handlers ---------------------------------------------------------------

template <class Handler>
void Form1::holding(Handler&& handler) {
    const StayAlive::Hold hold(*alive_);
    if (!hold) return;
    std::forward<Handler>(handler)();
    ops_->repaintChangedSquares();
}

void Form1::form_load() {
    module_->form_load();
}

void Form1::reset_click() {
    holding([this] {
        showStopped(false);
        module_->reset_click();
    });
}

void Form1::label1_click(int index) {
    holding([this, index] { module_->label1_click(static_cast<std::int16_t>(index)); });
}

void Form1::f_quit_click() {
    // While a handler holds the thread, only the close box ends the program:
    // the menu command can reach the window then only through a screen
    // reader's press, which is dropped as a click is.
    if (busy()) return;
    if (end_program) end_program();
}

namespace {
// Shown modeless, in front, as a menu command shows its dialog.
void bring_up(QWidget& dialog) {
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}
}  // namespace

void Form1::f_affich_click() {
    holding([this] { bring_up(affDialog()); });
}

void Form1::f_find_click() {
    holding([this] { bring_up(findDialog()); });
}

void Form1::f_open_click() {
    holding([this] {
        showStopped(false);
        pdc::f_open_click(*module_);
    });
}

void Form1::openFile(const QString& name) {
    holding([this, &name] {
        showStopped(false);
        last_file_name_ = name.isEmpty() ? name : QFileInfo(name).absoluteFilePath();
        pdc::f_open_named(*module_, QFile::encodeName(name).toStdString());
    });
}

void Form1::f_save_as_click() {
    holding([this] { pdc::f_save_as_click(*module_); });
}

void Form1::command1_click() {
    holding([this] {
        showStopped(false);
        runHeld(module_->requested_run());
    });
}

void Form1::run(const RunRequest& request) {
    holding([this, &request] {
        showStopped(false);
        runHeld(request);
    });
}

void Form1::runHeld(const RunRequest& request) {
    RunObservers observers;
    // Escape, noted by a turn of the window at a time refresh, stops the run
    // at that refresh.
    observers.keep_going = [this](std::uint64_t) { return !alive_->takeStop(); };
    module_->run(request, observers);
}

void Form1::progress_click() {
    holding([this] { module_->progress_click(); });
}

void Form1::closeEvent(QCloseEvent* event) {
    // The close box ends the program as "&Quitter" does, also in the middle
    // of a run or a replay.
    event->accept();
    if (end_program) end_program();
}

void Form1::defaultEndProgram() {
    // A handler that holds the thread would run on to its end before the
    // event loop could be left: the program ends here instead.
    if (busy()) std::_Exit(0);
    QCoreApplication::exit(0);
}

// --- Option dialogs ---------------------------------------------------------

OptAffDlg& Form1::affDialog() {
    if (!opt_aff_) {
        opt_aff_ = new OptAffDlg(this);
        connect(opt_aff_, &OptAffDlg::closedByUser, this, &Form1::discardAffDialog);
        connect(opt_aff_, &OptAffDlg::gradientFlagSet, this,
                [this](std::int16_t flag) { module_->set_gradient_flag(flag); });
        connect(opt_aff_, &OptAffDlg::delaySet, this,
                [this](std::int32_t ms) { module_->set_delay_ms(ms); });
        opt_aff_->form_load();
    }
    return *opt_aff_;
}

OptFindDlg& Form1::findDialog() {
    if (!opt_find_) {
        opt_find_ = new OptFindDlg(this);
        connect(opt_find_, &OptFindDlg::closedByUser, this, &Form1::discardFindDialog);
        connect(opt_find_, &OptFindDlg::aleaClicked, this, [this] {
            // Not in the middle of a run or a replay.
            if (!busy()) module_->init_board();
        });
    }
    return *opt_find_;
}

void Form1::discardAffDialog() {
    // Called from the dialog's own close event: it is deleted once that is over.
    if (opt_aff_) std::exchange(opt_aff_, nullptr)->deleteLater();
}

void Form1::discardFindDialog() {
    if (opt_find_) std::exchange(opt_find_, nullptr)->deleteLater();
}

// --- Tour files -------------------------------------------------------------

std::unique_ptr<QFileDialog> Form1::makeFileDialog(bool save) {
    auto dialog = std::make_unique<QFileDialog>(this, QStringLiteral("Enregistrer sous ..."));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(QStringLiteral("pcv"));
    dialog->setNameFilter(QStringLiteral("*.pcv"));
    if (!last_file_name_.isEmpty()) dialog->selectFile(last_file_name_);
    return dialog;
}

std::string Form1::defaultChooseFile(bool save) {
    const std::unique_ptr<QFileDialog> dialog = makeFileDialog(save);
    if (dialog->exec() != QDialog::Accepted) return {};
    const QStringList names = dialog->selectedFiles();
    if (names.isEmpty() || names.first().isEmpty()) return {};
    last_file_name_ = names.first();
    return QFile::encodeName(last_file_name_).toStdString();
}

}  // namespace pdc
