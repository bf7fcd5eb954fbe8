// SPDX-License-Identifier: MIT
#include "gui/form1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "form/convert.h"
#include "gui/controls.h"
#include "gui/look.h"
#include "gui/native_blit.h"
#include "gui/opt_aff_dlg.h"
#include "gui/opt_find_dlg.h"
#include "gui/square_label.h"
#include "gui/twips.h"
#include "ui/form_logic.h"
#include "ui/tour_actions.h"

namespace pdc {

namespace {

constexpr int kSquareTwips = 600;
constexpr int kBoardLeft = 2340;
constexpr int kBoardTop = 840;

QLabel* make_label(const QString& caption, QWidget* parent, const char* name, QRect geometry,
                   const QFont& font) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(geometry);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

TextBoxEdit* make_text_box(QWidget* parent, const char* name, QRect geometry, const QFont& font,
                           Qt::Alignment alignment, const QString& text,
                           const std::shared_ptr<NativeBlit>& blit) {
    auto* edit = new TextBoxEdit(text, blit, parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(geometry);
    edit->setFont(font);
    edit->setAlignment(alignment | Qt::AlignVCenter);
    return edit;
}

QListWidget* make_list(QWidget* parent, const char* name, QRect geometry, const QFont& font,
                       const QStringList& items, const QString& tip) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setGeometry(geometry);
    list->setFont(font);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setToolTip(tip);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items[i], list);
        item->setData(Qt::UserRole, i);
    }
    return list;
}

}  // namespace

Form1::Form1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      art_(std::make_shared<SquareArt>(form_font(Face::LineDraw, 18, true))),
      blit_(NativeBlit::create()),
      input_hold_(std::make_unique<InputHold>()),
      module_(std::make_unique<FormLogic>(*this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Parcours du cavalier"));
    // The window's own font; every control sets its own, and the menu bar
    // keeps the platform's menu font, as menus always do.
    setFont(form_font(Face::SansSerif, 24, true));
    menuBar()->setFont(QApplication::font(menuBar()));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(px(7665), px(6630));
    setCentralWidget(client);
    buildBoard(client);
    buildControls(client);
    buildMenus();
    describeForScreenReaders();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(px(2445), px(1050));

    choose_file = [this](bool save) { return defaultChooseFile(save); };
    show_file_error = [this](const QString& message) {
        QMessageBox::critical(this, windowTitle(), message);
    };
    pause = [this](int ms) { pauseAlive(ms); };
    end_program = [this] { defaultEndProgram(); };

    form_load();
}

// The dialogs, the squares and the text boxes are children: Qt deletes them
// with the window. None of them refers to what the window's members hold.
Form1::~Form1() = default;

// Input that reaches the windows while a handler holds the thread: kept,
// and posted again in its order once the handler has ended. Only what the
// window system delivers to a window is held; Qt turns it into input for the
// widgets when it is handed on.
class Form1::InputHold final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWindowType() || !is_input(event->type())) return false;
        held_.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }
    void handOn() {
        for (auto& [window, event] : held_)
            if (window) QCoreApplication::postEvent(window, event.release());
        held_.clear();
    }

private:
    static bool is_input(QEvent::Type type) {
        switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
            case QEvent::InputMethod:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel:
            case QEvent::TabletPress:
            case QEvent::TabletMove:
            case QEvent::TabletRelease:
                return true;
            default:
                return false;
        }
    }
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

class Form1::Hold {
public:
    explicit Hold(Form1& form) : form_(form), taken_(!form.busy_) { form_.busy_ = true; }
    ~Hold() {
        if (!taken_) return;
        form_.busy_ = false;
        form_.input_hold_->handOn();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    explicit operator bool() const { return taken_; }

private:
    Form1& form_;
    const bool taken_;
};

void Form1::buildBoard(QWidget* client) {
    // The squares sit on a board of their own, so that squares with native
    // windows leave every other control alien.
    auto* board = new QWidget(client);
    board->setObjectName(QStringLiteral("board"));
    board->setGeometry(twips_rect(kBoardLeft, kBoardTop, 8 * kSquareTwips, 8 * kSquareTwips));
    for (int n = 0; n < kSquares; ++n) {
        const int colonne = n % 8;
        const int ligne = n / 8;
        auto* square = new SquareLabel(n, art_, blit_, board);
        square->setObjectName(QStringLiteral("Label1_%1").arg(n));
        // Row "1" is the bottom row, column "A" the leftmost.
        square->setGeometry(twips_rect(kBoardLeft + kSquareTwips * colonne,
                                       5040 - kSquareTwips * ligne, kSquareTwips, kSquareTwips)
                                .translated(-px(kBoardLeft), -px(kBoardTop)));
        connect(square, &SquareLabel::clicked, this, &Form1::label1_click);
        Label1[static_cast<std::size_t>(n)] = square;
    }

    struct Coordinate {
        int index;
        const char* caption;
        int left;
        int top;
    };
    static constexpr Coordinate coordinates[] = {
        {0, "A", 2520, 5760},  {15, "B", 3120, 5760}, {14, "C", 3720, 5760}, {13, "D", 4320, 5760},
        {12, "E", 4920, 5760}, {11, "F", 5520, 5760}, {10, "G", 6120, 5760}, {9, "H", 6720, 5760},
        {8, "1", 7200, 5160},  {7, "2", 7200, 4560},  {6, "3", 7200, 3960},  {5, "4", 7200, 3480},
        {4, "5", 7200, 2880},  {3, "6", 7200, 2280},  {2, "7", 7200, 1680},  {1, "8", 7200, 1080},
    };
    const QFont font = form_font(Face::SansSerif, 12, true);
    for (const Coordinate& c : coordinates) {
        const QByteArray name = "Label2_" + QByteArray::number(c.index);
        Label2[static_cast<std::size_t>(c.index)] =
            make_label(QString::fromUtf8(c.caption), client, name.constData(),
                       twips_rect(c.left, c.top, 255, 255), font);
    }
}

void Form1::buildControls(QWidget* client) {
    const QFont sans = form_font(Face::SansSerif, 9.75, true);
    const QFont sans12 = form_font(Face::SansSerif, 12, true);
    const QFont narrow = form_font(Face::Narrow, 12, true);

    // Labels first: they lie beneath the controls they overlap.
    duree =
        make_label(QStringLiteral("temps"), client, "durée", twips_rect(240, 270, 735, 375), sans);
    Label6 = make_label(QStringLiteral("avance"), client, "Label6", twips_rect(2640, 270, 735, 375),
                        sans);
    Label7 = make_label(QStringLiteral("recule"), client, "Label7", twips_rect(5040, 270, 735, 375),
                        sans);
    Label8 = make_label(QStringLiteral("affichage TR"), client, "Label8",
                        twips_rect(120, 5040, 1455, 255), sans);
    Label4 = make_label(QStringLiteral("indice max"), client, "Label4",
                        twips_rect(120, 5520, 1215, 495), sans);
    label5 = make_label(QStringLiteral("Objectif"), client, "label5",
                        twips_rect(120, 6120, 1095, 375), sans);

    Command1 = new WrapButton(QStringLiteral("Begin simulation"), client);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips_rect(120, 840, 1575, 735));
    reset = new WrapButton(QStringLiteral("Reset"), client);
    reset->setObjectName(QStringLiteral("reset"));
    reset->setGeometry(twips_rect(120, 1680, 1575, 735));
    progress = new WrapButton(QStringLiteral("Progression"), client);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setGeometry(twips_rect(120, 2520, 1575, 735));
    for (QPushButton* b : {Command1, reset, progress}) b->setFont(sans);

    Text1 = make_text_box(client, "Text1", twips_rect(1320, 5520, 615, 435), narrow, Qt::AlignLeft,
                          QStringLiteral("0"), blit_);
    Text2 = make_text_box(client, "Text2", twips_rect(1320, 6120, 615, 435), narrow, Qt::AlignLeft,
                          QStringLiteral("0"), blit_);
    Text3 = make_text_box(client, "Text3", twips_rect(3480, 240, 1335, 435), narrow, Qt::AlignRight,
                          QStringLiteral("0"), blit_);
    Text4 = make_text_box(client, "Text4", twips_rect(5760, 240, 1335, 435), narrow, Qt::AlignRight,
                          QStringLiteral("0"), blit_);
    temps = make_text_box(client, "temps", twips_rect(960, 240, 1455, 435), narrow, Qt::AlignRight,
                          QStringLiteral(" "), blit_);

    Check1 = new QCheckBox(QStringLiteral("Check1"), client);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twips_rect(1680, 4920, 255, 555));
    Check1->setFont(form_font(Face::SansSerif, 13.5, true));

    Frame1 = new QGroupBox(QStringLiteral("Case de départ"), client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips_rect(120, 3480, 1815, 1335));
    Frame1->setFont(sans);
    Label3[2] = make_label(QStringLiteral("colonne"), Frame1, "Label3_2",
                           twips_rect(120, 360, 1095, 255), sans);
    Label3[0] = make_label(QStringLiteral("ligne"), Frame1, "Label3_0",
                           twips_rect(120, 840, 1095, 255), sans);
    init_colonne =
        make_list(Frame1, "init_colonne", twips_rect(1080, 360, 615, 375), sans12,
                  {"A", "B", "C", "D", "E", "F", "G", "H"}, QStringLiteral("indice de colonne"));
    init_ligne =
        make_list(Frame1, "init_ligne", twips_rect(1080, 840, 615, 360), sans12,
                  {"1", "2", "3", "4", "5", "6", "7", "8"}, QStringLiteral("indice de ligne"));

    QWidget* tab_order[] = {Command1, reset, Text1,        Text2,      Text3,   Text4,
                            Check1,   temps, init_colonne, init_ligne, progress};
    for (std::size_t i = 0; i + 1 < std::size(tab_order); ++i)
        setTabOrder(tab_order[i], tab_order[i + 1]);

    boxes_ = {Text1, Text2, Text3, Text4, temps};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        texts_[i] = boxes_[i]->text().toStdString();
        connect(boxes_[i], &QLineEdit::textChanged, this, [this, i](const QString& value) {
            if (!setting_text_) texts_[i] = value.toStdString();
        });
    }

    connect(Command1, &QPushButton::clicked, this, &Form1::command1_click);
    connect(reset, &QPushButton::clicked, this, &Form1::reset_click);
    connect(progress, &QPushButton::clicked, this, &Form1::progress_click);
}

void Form1::buildMenus() {
    file = menuBar()->addMenu(QStringLiteral("&Fichier"));
    file->setObjectName(QStringLiteral("file"));
    f_open = file->addAction(QStringLiteral("Ouvrir"));
    f_open->setObjectName(QStringLiteral("f_open"));
    f_save_as = file->addAction(QStringLiteral("Enregistrer sous"));
    f_save_as->setObjectName(QStringLiteral("f_save_as"));
    f_quit = file->addAction(QStringLiteral("&Quitter"));
    f_quit->setObjectName(QStringLiteral("f_quit"));
    f_option = menuBar()->addMenu(QStringLiteral("&Options"));
    f_option->setObjectName(QStringLiteral("f_option"));
    f_affich = f_option->addAction(QStringLiteral("Option d'&affichage "));
    f_affich->setObjectName(QStringLiteral("f_affich"));
    f_find = f_option->addAction(QStringLiteral("Option de &recherche"));
    f_find->setObjectName(QStringLiteral("f_find"));

    connect(f_open, &QAction::triggered, this, &Form1::f_open_click);
    connect(f_save_as, &QAction::triggered, this, &Form1::f_save_as_click);
    connect(f_quit, &QAction::triggered, this, &Form1::f_quit_click);
    connect(f_affich, &QAction::triggered, this, &Form1::f_affich_click);
    connect(f_find, &QAction::triggered, this, &Form1::f_find_click);
}

void Form1::describeForScreenReaders() {
    // Each label names the box beside it, as a screen reader announces it;
    // a buddy changes nothing on screen (no caption has an access key).
    const std::pair<QLabel*, QWidget*> named[] = {
        {duree, temps},  {Label6, Text3},  {Label7, Text4},           {Label4, Text1},
        {label5, Text2}, {Label8, Check1}, {Label3[2], init_colonne}, {Label3[0], init_ligne},
    };
    for (const auto& [label, box] : named) {
        label->setBuddy(box);
        box->setAccessibleName(label->text());
    }
    // The lists: the frame they stand in, and what their tool tips say.
    for (QListWidget* list : {init_colonne, init_ligne}) {
        list->setAccessibleName(Frame1->title() + QStringLiteral(" : ") + list->toolTip());
        list->setAccessibleDescription(list->toolTip());
    }
    if (QWidget* board = centralWidget()->findChild<QWidget*>(QStringLiteral("board")))
        board->setAccessibleName(QStringLiteral("Échiquier"));
}

// --- Handlers ---------------------------------------------------------------

void Form1::form_load() {
    module_->form_load();
}

void Form1::reset_click() {
    const Hold hold(*this);
    if (!hold) return;
    module_->reset_click();
    repaintChangedSquares();
}

void Form1::label1_click(int index) {
    const Hold hold(*this);
    if (!hold) return;
    module_->label1_click(static_cast<std::int16_t>(index));
}

void Form1::f_quit_click() {
    // Also while a handler holds the thread: the close box ends a run too.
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
    const Hold hold(*this);
    if (!hold) return;
    bring_up(affDialog());
}

void Form1::f_find_click() {
    const Hold hold(*this);
    if (!hold) return;
    bring_up(findDialog());
}

void Form1::f_open_click() {
    const Hold hold(*this);
    if (!hold) return;
    pdc::f_open_click(*module_);
    repaintChangedSquares();
}

void Form1::openFile(const QString& name) {
    const Hold hold(*this);
    if (!hold) return;
    last_file_name_ = name.isEmpty() ? name : QFileInfo(name).absoluteFilePath();
    pdc::f_open_named(*module_, QFile::encodeName(name).toStdString());
    repaintChangedSquares();
}

void Form1::f_save_as_click() {
    const Hold hold(*this);
    if (!hold) return;
    pdc::f_save_as_click(*module_);
    repaintChangedSquares();
}

void Form1::command1_click() {
    const Hold hold(*this);
    if (!hold) return;
    module_->command1_click();
    repaintChangedSquares();
}

void Form1::progress_click() {
    const Hold hold(*this);
    if (!hold) return;
    module_->progress_click();
    repaintChangedSquares();
}

void Form1::closeEvent(QCloseEvent* event) {
    // The close box ends the program as "&Quitter" does.
    event->accept();
    f_quit_click();
}

void Form1::defaultEndProgram() {
    // A handler that holds the thread would run on to its end before the
    // event loop could be left: the program ends here instead.
    if (busy_) std::_Exit(0);
    QCoreApplication::exit(0);
}

// --- Staying alive ----------------------------------------------------------

void Form1::processAllButInput(std::chrono::milliseconds at_least) {
    // Qt's own ExcludeUserInputEvents would hold back the window manager's
    // close request with the clicks and keys: the input is held here instead.
    QCoreApplication::instance()->installEventFilter(input_hold_.get());
    if (at_least.count() > 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(at_least);
        loop.exec();
    } else {
        QCoreApplication::processEvents();
    }
    QCoreApplication::instance()->removeEventFilter(input_hold_.get());
}

void Form1::stayAlive() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_stay_alive_) return;
    // A screen reader asks one question at a time and waits for each answer:
    // it is given a few milliseconds of the loop to ask many.
    processAllButInput(QAccessible::isActive() ? kScreenReaderTime : std::chrono::milliseconds(0));
    next_stay_alive_ = std::chrono::steady_clock::now() + kStayAliveEvery;
}

void Form1::pauseAlive(int ms) {
    using std::chrono::steady_clock;
    const auto end = steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        processAllButInput(std::chrono::milliseconds(0));
        const auto now = steady_clock::now();
        if (now >= end) break;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, kStayAliveEvery));
    }
    next_stay_alive_ = steady_clock::now() + kStayAliveEvery;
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
            if (!busy_) module_->init_board();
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

void Form1::loadOptionDialogs() {
    affDialog();
    findDialog();
}

// --- FormOps ----------------------------------------------------------------

void Form1::setCaption(int n, std::string_view caption) {
    if (on_board(n)) Label1[static_cast<std::size_t>(n)]->setCaption(caption);
}

void Form1::setForeColor(int n, Colour c) {
    if (on_board(n)) Label1[static_cast<std::size_t>(n)]->setForeColour(c);
}

void Form1::setBackColor(int n, Colour c) {
    if (on_board(n)) Label1[static_cast<std::size_t>(n)]->setBackColour(c);
}

void Form1::refreshSquare(int n) {
    if (on_board(n)) Label1[static_cast<std::size_t>(n)]->refresh();
}

void Form1::repaintChangedSquares() {
    for (SquareLabel* square : Label1)
        if (square->unpainted()) square->update();
}

QListWidget* Form1::listBox(ListBox list) const {
    return list == ListBox::StartRow ? init_ligne : init_colonne;
}

std::string Form1::text(TextBox box) const {
    return texts_[static_cast<std::size_t>(box)];
}

void Form1::setText(TextBox box, std::string_view value) {
    const auto i = static_cast<std::size_t>(box);
    if (texts_[i] == value) return;
    texts_[i].assign(value);
    setting_text_ = true;
    boxes_[i]->setText(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    setting_text_ = false;
}

void Form1::refreshText(TextBox box) {
    // The search refreshes the time every 8000 forward attempts, whatever
    // else it shows: the beat at which a long run lets the window live.
    if (box == TextBox::Time) stayAlive();
    TextBoxEdit* edit = boxes_[static_cast<std::size_t>(box)];
    // Nothing new to show: the box on screen already holds this text.
    if (!edit->unpainted()) return;
    edit->repaint();
}

int Form1::listIndex(ListBox list) const {
    // The selected item, however it was chosen (a click, the keyboard, a
    // screen reader); the current row of a list that has the focus but no
    // selection is not chosen.
    const QList<QListWidgetItem*> chosen = listBox(list)->selectedItems();
    return chosen.isEmpty() ? -1 : listBox(list)->row(chosen.first());
}

void Form1::setListIndex(ListBox list, int position) {
    QListWidget* w = listBox(list);
    if (position >= 0 && position < w->count()) {
        w->setCurrentRow(position);
    } else {
        w->clearSelection();
        w->setCurrentRow(-1);
    }
}

int Form1::checkValue(CheckBox box) {
    switch (box) {
        case CheckBox::LiveDisplay:
            return Check1->isChecked() ? 1 : 0;
        case CheckBox::EarlyDetection:
            return findDialog().intelligentValue();
        case CheckBox::Ordering:
            return findDialog().excentreValue();
    }
    return 0;
}

void Form1::setCheckValue(CheckBox box, int value) {
    const bool ticked = value == 1;
    switch (box) {
        case CheckBox::LiveDisplay:
            Check1->setChecked(ticked);
            break;
        case CheckBox::EarlyDetection:
            findDialog().setIntelligent(ticked);
            break;
        case CheckBox::Ordering:
            findDialog().setExcentre(ticked);
            break;
    }
}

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

std::string Form1::chooseTourFile(bool save) {
    // The dialog runs its own event loop: what changed meanwhile shows.
    repaintChangedSquares();
    return choose_file ? choose_file(save) : std::string();
}

void Form1::reportFileError(std::string_view message) {
    repaintChangedSquares();
    if (show_file_error)
        show_file_error(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
}

double Form1::timeOfDay() {
    return local_time_of_day();
}

void Form1::sleepMs(int ms) {
    if (ms > 0 && pause) pause(ms);
}

}  // namespace pdc
