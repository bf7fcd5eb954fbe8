// SPDX-License-Identifier: MIT
#pragma once
// Desktop: what the whole application sets once, before its first window,
// for the windows of the program to look and read as designed: the Fusion
// style, native squares without native siblings, the French texts of Qt's
// own dialogs (with the few that its French catalogue lacks), and the
// screen-reader descriptions of the board's squares. The program's main()
// makes one, and so do the GUI tests and the window benchmark.

#include <QTranslator>
#include <memory>

class QApplication;

namespace pdc {

// Qt's texts that its French catalogue leaves in English (the type of a
// folder in the file dialog, among others).
class MissingFrenchTexts final : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};

class Desktop {
public:
    explicit Desktop(QApplication& app);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

private:
    std::unique_ptr<QTranslator> qt_texts_;
    std::unique_ptr<MissingFrenchTexts> missing_texts_;
};

}  // namespace pdc
