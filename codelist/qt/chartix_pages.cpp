/*
 * Builds the Chartix attribute widgets and moves values between them and a CodeListItem or
 * DefaultChartix. Texts cross between std::string and QString as UTF-8 through qs and str.
 * SizeFields pairs three radio buttons with one line edit each. SymbolPage and LinePage each own
 * one SizeFields and copy its chosen type and all three sizes in load and store. LinePage keeps
 * the enabled state of its name fields in step with its Simple/Custom buttons through follow,
 * which runs on each toggle and after every load. LayerBox checks each edit the user types against
 * the layer rule and shows the rule through the user-interface host.
 */
#include "chartix_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "code_records.h"
#include "linvale/platform/text.h"
#include "linvale/platform/ui_host.h"

namespace tagsmith::qt {

namespace ui = linvale::ui;

namespace {

// Built from pointer and length, so the view need not end with a zero byte; the length is cast to
// int.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string str(const QString& text) {
    return text.toUtf8().toStdString();
}

// Checks one button of an exclusive group, or none with -1.
void checkOne(QRadioButton* const* buttons, int count, int index) {
    // Exclusivity is switched off around each setChecked because an exclusive group or an
    // auto-exclusive button refuses to uncheck its checked button; only this way can index -1
    // leave every button unchecked. Each button's own autoExclusive comes back afterwards, and its
    // group is made exclusive again.
    for (int i = 0; i < count; ++i) {
        QButtonGroup* group = buttons[i]->group();
        const bool autoExclusive = buttons[i]->autoExclusive();
        if (group != nullptr) {
            group->setExclusive(false);
        }
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(i == index);
        buttons[i]->setAutoExclusive(autoExclusive);
        if (group != nullptr) {
            group->setExclusive(true);
        }
    }
}

// The only entry the simple-line list starts with; lineName turns it into "CONTINUOUS".
const QString kContinuous = QStringLiteral("CONTINUOUS: Solid Line");

}  // namespace

// Each forbidden character is followed by a blank, so the message ends "~ ` ! @ ..." with one
// trailing blank.
QString layerRuleMessage() {
    QString text =
        QStringLiteral("Name cannot contain spaces and the following characters.\n\n   ");
    for (const char c : kLayerForbidden) {
        text += QChar::fromLatin1(c);
        text += QLatin1Char(' ');
    }
    return text;
}

// Only a blank and the ASCII characters of kLayerForbidden are refused; a character at or above
// 0x80 never is. Example: "A B" gives 1, "A.B" gives 1, "AB" gives -1.
int firstForbiddenLayerCharacter(const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char(' ') ||
            (c.unicode() < 0x80 &&
             kLayerForbidden.find(static_cast<char>(c.unicode())) != std::string_view::npos)) {
            return i;
        }
    }
    return -1;
}

// NoInsert keeps typed layers out of the list. The check hangs on textEdited, which fires for the
// user's typing but not for setEditText or setText, so setLayer and the mending in checkTyped do
// not show the rule again.
LayerBox::LayerBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    addItem(QStringLiteral("CHARTIX"));
    setCurrentIndex(0);
    connect(lineEdit(), &QLineEdit::textEdited, this, &LayerBox::checkTyped);
}

std::string LayerBox::layer() const {
    return str(currentText());
}

void LayerBox::setLayer(const std::string& layer) {
    // A missing layer gives index -1, which clears the selection before the text is shown in the
    // edit field.
    const int index = findText(qs(layer), Qt::MatchExactly);
    setCurrentIndex(index);
    if (index < 0) {
        setEditText(qs(layer));
    }
}

void LayerBox::checkTyped(const QString& text) {
    // Example: "AB C" gives 2, so after the message the field reads "ABC" with the caret at 2. One
    // character is removed for each edit.
    const int at = firstForbiddenLayerCharacter(text);
    if (at < 0) {
        return;
    }
    ui::MessageBox box;
    box.text = str(layerRuleMessage());
    box.caption = std::string(kToolCaption);
    box.icon = ui::Icon::Warning;
    // The top-level window is handed to the host as the parent of the message.
    ui::host().message(reinterpret_cast<LvWindow*>(window()), box);
    QString mended = text;
    mended.remove(at, 1);
    lineEdit()->setText(mended);
    lineEdit()->setCursorPosition(at);
}

QString sizeText(double value) {
    // A non-finite value shows as the default "1.0".
    if (!std::isfinite(value)) {
        return QStringLiteral("1.0");
    }
    // A whole number gets one decimal: 2 gives "2.0".
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return QString::number(value, 'f', 1);
    }
    // Any other value gets six decimals and loses its trailing zeros: 2.5 gives "2.500000" and
    // then "2.5", and 0.125 gives "0.125".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    return text;
}

SizeFields::SizeFields(QWidget* parent) : QWidget(parent) {
    const char* names[3] = {"Paper Units", "Ground Units", "Scale Factor"};
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QRadioButton(QString::fromLatin1(names[i]), this);
        // Every field starts at "1.0", with paper units chosen below.
        m_fields[i] = new QLineEdit(sizeText(1.0), this);
        grid->addWidget(m_buttons[i], i, 0);
        grid->addWidget(m_fields[i], i, 1);
    }
    m_buttons[0]->setChecked(true);
}

// The first checked button wins; -1 is possible after setSizeType with a type outside 0 to 2.
int SizeFields::sizeType() const {
    for (int i = 0; i < 3; ++i) {
        if (m_buttons[i]->isChecked()) {
            return i;
        }
    }
    return -1;
}

void SizeFields::setSizeType(int type) {
    checkOne(m_buttons, 3, type >= 0 && type <= 2 ? type : -1);
}

// The number is read from the start of the field's text by leadingNumber; a type outside 0 to 2
// gives 0.0.
double SizeFields::size(int type) const {
    if (type < 0 || type > 2) {
        return 0.0;
    }
    return linvale::platform::leadingNumber(str(m_fields[type]->text()));
}

void SizeFields::setSize(int type, double value) {
    if (type >= 0 && type <= 2) {
        m_fields[type]->setText(sizeText(value));
    }
}

SymbolPage::SymbolPage(QWidget* parent) : QWidget(parent) {
    m_name = new QLineEdit(this);
    m_select = new QPushButton(QStringLiteral("Select Symbol..."), this);
    m_sizes = new SizeFields(this);
    m_ignore = new QCheckBox(QStringLiteral("Ignore Code"), this);
    connect(m_select, &QPushButton::clicked, this, [this] {
        // Without a picker the button only moves the focus to the name field so the name can be
        // typed.
        if (!pickSymbol) {
            m_name->setFocus();
            return;
        }
        const auto name = pickSymbol(this);
        if (name && !name->empty()) {
            m_name->setText(qs(*name));
        }
    });
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_select);
    nameRow->addWidget(m_name, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(m_sizes);
    layout->addWidget(m_ignore);
    layout->addStretch(1);
}

// The three fields take the item's three sizes, so switching units later still shows each unit's
// own value; a SizeType outside 0 to 2 leaves no unit chosen.
void SymbolPage::load(const CodeListItem& item) {
    m_name->setText(qs(item.MapRef));
    m_sizes->setSizeType(item.SizeType);
    m_sizes->setSize(0, item.paperSize);
    m_sizes->setSize(1, item.groundSize);
    m_sizes->setSize(2, item.scaleSize);
    m_ignore->setChecked(item.ignoreCode != 0);
}

void SymbolPage::store(CodeListItem& item) const {
    item.MapRef = str(m_name->text());
    item.SizeType = m_sizes->sizeType();
    item.paperSize = m_sizes->size(0);
    item.groundSize = m_sizes->size(1);
    item.scaleSize = m_sizes->size(2);
    item.ignoreCode = m_ignore->isChecked() ? 1 : 0;
}

namespace {

// A default's slots: the stored size in its type's slot, "1.0" in the others.
void loadDefaultSizes(SizeFields* fields, const DefaultChartix& entry) {
    fields->setSizeType(entry.SizeType);
    for (int type = 0; type < 3; ++type) {
        fields->setSize(type, type == entry.SizeType ? entry.size() : 1.0);
    }
}

void storeDefaultSizes(const SizeFields* fields, DefaultChartix& entry) {
    // Every field is stored, not only the chosen unit's.
    entry.SizeType = fields->sizeType();
    entry.paperSize = fields->size(0);
    entry.groundSize = fields->size(1);
    entry.scaleSize = fields->size(2);
}

}  // namespace

// The default symbol has no Ignore Code, so the check box keeps whatever it showed.
void SymbolPage::load(const DefaultChartix& symbol) {
    m_name->setText(qs(symbol.MapRef));
    loadDefaultSizes(m_sizes, symbol);
}

void SymbolPage::store(DefaultChartix& symbol) const {
    symbol.MapRef = str(m_name->text());
    storeDefaultSizes(m_sizes, symbol);
}

LinePage::LinePage(QWidget* parent) : QWidget(parent) {
    m_simple = new QRadioButton(QStringLiteral("Simple"), this);
    m_custom = new QRadioButton(QStringLiteral("Custom"), this);
    m_simpleNames = new QComboBox(this);
    m_simpleNames->addItem(kContinuous);
    m_customName = new QLineEdit(this);
    m_select = new QPushButton(QStringLiteral("Select..."), this);
    m_2d = new QRadioButton(QStringLiteral("2D"), this);
    m_3d = new QRadioButton(QStringLiteral("3D"), this);
    m_widths = new SizeFields(this);
    m_smooth = new QCheckBox(QStringLiteral("Smooth"), this);
    m_ignore = new QCheckBox(QStringLiteral("Ignore Code"), this);
    // Two exclusive pairs in one parent.
    auto* lineTypes = new QButtonGroup(this);
    // Without these groups, auto-exclusivity would join all four radio buttons of this parent into
    // one set, and choosing 3D would clear Simple.
    lineTypes->addButton(m_simple);
    lineTypes->addButton(m_custom);
    auto* plineTypes = new QButtonGroup(this);
    plineTypes->addButton(m_2d);
    plineTypes->addButton(m_3d);
    m_simple->setChecked(true);
    m_2d->setChecked(true);
    // Both buttons call follow because switching fires toggled on each.
    connect(m_simple, &QRadioButton::toggled, this, &LinePage::follow);
    connect(m_custom, &QRadioButton::toggled, this, &LinePage::follow);
    connect(m_select, &QPushButton::clicked, this, [this] {
        if (!pickLine) {
            m_customName->setFocus();
            return;
        }
        const auto name = pickLine(this);
        if (name && !name->empty()) {
            m_customName->setText(qs(*name));
        }
    });

    auto* types = new QGridLayout;
    types->addWidget(m_simple, 0, 0);
    types->addWidget(m_simpleNames, 0, 1, 1, 2);
    types->addWidget(m_custom, 1, 0);
    types->addWidget(m_customName, 1, 1);
    types->addWidget(m_select, 1, 2);
    auto* dimensions = new QHBoxLayout;
    dimensions->addWidget(m_2d);
    dimensions->addWidget(m_3d);
    dimensions->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(types);
    layout->addLayout(dimensions);
    layout->addWidget(new QLabel(QStringLiteral("Line Width"), this));
    layout->addWidget(m_widths);
    layout->addWidget(m_smooth);
    layout->addWidget(m_ignore);
    layout->addStretch(1);
    // Sets the fresh page's state: with Simple chosen, the custom name and its Select button start
    // disabled.
    follow();
}

int LinePage::lineType() const {
    return m_simple->isChecked() ? 0 : m_custom->isChecked() ? 1 : -1;
}

int LinePage::plineType() const {
    return m_2d->isChecked() ? 0 : m_3d->isChecked() ? 1 : -1;
}

std::string LinePage::lineName() const {
    // With no type chosen only a typed name counts.
    if (lineType() != 0) {
        return str(m_customName->text());
    }
    const QString entry = m_simpleNames->currentText();
    // "CONTINUOUS: Solid Line" gives "CONTINUOUS"; an entry added by loadLine has no ": " and is
    // returned whole.
    const qsizetype colon = entry.indexOf(QStringLiteral(": "));
    return str(colon < 0 ? entry : entry.left(colon));
}

void LinePage::follow() {
    const int type = lineType();
    // With no type chosen (-1), all three stay enabled.
    m_simpleNames->setEnabled(type != 1);
    m_customName->setEnabled(type != 0);
    m_select->setEnabled(type != 0);
}

void LinePage::loadLine(int lineType, int plineType, const std::string& name) {
    QRadioButton* lineButtons[2] = {m_simple, m_custom};
    checkOne(lineButtons, 2, lineType == 0 || lineType == 1 ? lineType : -1);
    QRadioButton* plineButtons[2] = {m_2d, m_3d};
    checkOne(plineButtons, 2, plineType == 0 || plineType == 1 ? plineType : -1);
    // Both names are reset first so that a name from the item loaded before cannot stay in the
    // field not being filled.
    m_customName->clear();
    m_simpleNames->setCurrentIndex(0);
    if (lineType == 1) {
        m_customName->setText(qs(name));
    } else if (!name.empty()) {
        // A simple line of another name than the list's gets its own entry.
        int index = -1;
        // A name matches an entry equal to it or one that begins with it followed by ": ", so
        // "CONTINUOUS" finds entry 0; the last match wins.
        for (int i = 0; i < m_simpleNames->count(); ++i) {
            const QString entry = m_simpleNames->itemText(i);
            if (entry == qs(name) || entry.startsWith(qs(name) + QStringLiteral(": "))) {
                index = i;
            }
        }
        if (index < 0) {
            // An unknown name such as "DASHED" is added and stays in the list for later loads.
            m_simpleNames->addItem(qs(name));
            index = m_simpleNames->count() - 1;
        }
        m_simpleNames->setCurrentIndex(index);
    }
    // Called here because checkOne may leave the buttons as they were, and then no toggled signal
    // runs follow.
    follow();
}

void LinePage::load(const CodeListItem& item) {
    loadLine(item.LineType, item.PlineType, item.MapRef);
    m_widths->setSizeType(item.SizeType);
    m_widths->setSize(0, item.paperSize);
    m_widths->setSize(1, item.groundSize);
    m_widths->setSize(2, item.scaleSize);
    m_smooth->setChecked(item.Smooth != 0);
    m_ignore->setChecked(item.ignoreCode != 0);
}

void LinePage::store(CodeListItem& item) const {
    // A simple line is stored by its bare name, without the text after ": ".
    item.MapRef = lineName();
    item.LineType = lineType();
    item.PlineType = plineType();
    item.SizeType = m_widths->sizeType();
    item.paperSize = m_widths->size(0);
    item.groundSize = m_widths->size(1);
    item.scaleSize = m_widths->size(2);
    item.Smooth = m_smooth->isChecked() ? 1 : 0;
    item.ignoreCode = m_ignore->isChecked() ? 1 : 0;
}

void LinePage::load(const DefaultChartix& line) {
    // The default line has no Ignore Code, so that check box keeps whatever it showed.
    loadLine(line.LineType, line.PlineType, line.MapRef);
    loadDefaultSizes(m_widths, line);
    m_smooth->setChecked(line.Smooth != 0);
}

void LinePage::store(DefaultChartix& line) const {
    line.MapRef = lineName();
    line.LineType = lineType();
    line.PlineType = plineType();
    storeDefaultSizes(m_widths, line);
    line.Smooth = m_smooth->isChecked() ? 1 : 0;
}

}  // namespace tagsmith::qt
