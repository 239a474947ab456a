// Record texts in the widgets: records hold 8-bit text, whose bytes above 127
// are Latin-1, and a comment or an invalid record's text is one line of the
// job file.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QValidator>
#include <string>
#include <string_view>

namespace linvale::app {

inline QString fromRecordText(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// What the user types goes in as Latin-1 (a character beyond it as "?").
inline std::string toRecordText(const QString& text) {
    return text.toLatin1().toStdString();
}

// The text of `edit` as one line of at most `limit` characters: line breaks
// (a paste) become blanks, the rest is cut. The widget shows what is kept.
inline QString oneLineText(QPlainTextEdit& edit, int limit) {
    const QString typed = edit.toPlainText();
    QString text = typed;
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.truncate(limit);
    if (text != typed) {
        const QSignalBlocker quiet(&edit);
        edit.setPlainText(text);
        edit.moveCursor(QTextCursor::End);
    }
    return text;
}

// Letters typed into a name field become capitals, where the capital is a
// character records can hold (one byte); the text never changes length.
class CapitalsValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar& c : input) {
            const QChar capital = c.toUpper();
            if (capital.unicode() <= 0xFF) {
                c = capital;
            }
        }
        return Acceptable;
    }
};

}  // namespace linvale::app
