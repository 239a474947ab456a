/*
 * Builds the start-up windows: a splash window that paints itself and closes on a timer or at the
 * first press anywhere in the application, a start-up choice dialog whose five radio ids follow
 * the order of StartupChoiceDialog::Choice, and a first-run dialog whose buttons run callbacks the
 * caller hands in. Widgets made with new are handed to layouts, which parent them to their dialog.
 * The choice dialog's combo box and Clear button are members placed into its layout.
 */
#include "startup_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace linvale::app {

SplashWindow::SplashWindow()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Deleting on close frees the window however it closes; the timer below uses this window as
    // its context, so it is dropped if the window is gone before two seconds pass.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 240);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        // Puts the window's centre on the primary screen's centre; with no primary screen the
        // window stays where the system places it.
        move(screen->geometry().center() - rect().center());
    }
    QTimer::singleShot(2000, this, &QWidget::close);
    // Filtering the whole application, not just this window, lets a press in any other window
    // close the splash.
    qApp->installEventFilter(this);
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0x1f, 0x4e, 0x79));
    // A traverse: stations joined by lines, as the program calculates them.
    const QPointF points[] = {{60, 180}, {140, 120}, {230, 150}, {320, 90}, {370, 160}};
    painter.setPen(QPen(QColor(0xf2, 0xc1, 0x4e), 3));
    // The count 5 must stay equal to the number of points above.
    painter.drawPolyline(points, 5);
    painter.setBrush(Qt::white);
    for (const QPointF& p : points) {
        painter.drawEllipse(p, 5, 5);
    }
    painter.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(30);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 20, width(), 60), Qt::AlignCenter, QStringLiteral("Linvale"));
    QFont line = font();
    line.setPointSize(10);
    painter.setFont(line);
    painter.drawText(QRect(0, 200, width(), 30), Qt::AlignCenter,
                     QStringLiteral("Field data transfer and field book"));
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
        close();
    }
    // Closing does not swallow the press: the event still goes on to its target.
    return QWidget::eventFilter(watched, event);
}

StartupChoiceDialog::StartupChoiceDialog(const QStringList& recentJobs, std::function<void()> clear,
                                         bool transferAvailable, QWidget* parent)
    : QDialog(parent), m_clear(QStringLiteral("Clear")), m_clearList(std::move(clear)) {
    setWindowTitle(QStringLiteral("Linvale Startup"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("What would you like to do?"));
    auto* choices = new QVBoxLayout(box);
    const char* texts[] = {"Transfer Data Recorder to PC", "Open Job", "Open Recently Accessed Job",
                           "Import Job", "Create a new Job"};
    // The loop index becomes the button id, so the texts must stay in the order of Choice for
    // choice() to cast the checked id to the right value.
    for (int i = 0; i < 5; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(texts[i]));
        m_choices.addButton(button, i);
        choices->addWidget(button);
        // The recent-jobs row goes right under the third choice, indented by 20 pixels.
        if (i == 2) {
            auto* recent = new QHBoxLayout;
            recent->addSpacing(20);
            recent->addWidget(&m_recent, 1);
            recent->addWidget(&m_clear);
            choices->addLayout(recent);
        }
    }
    m_recent.addItems(recentJobs);
    m_choices.button(0)->setEnabled(transferAvailable);
    // Without transfer the first choice is disabled, so Open Job is checked instead.
    m_choices.button(transferAvailable ? 0 : 1)->setChecked(true);
    m_choices.button(2)->setEnabled(!recentJobs.isEmpty());
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(&m_choices, &QButtonGroup::idToggled, this, [this] { update(); });
    // Clear runs the caller's callback when there is one, empties the list, and checks Open Job
    // before disabling the recent choice, so a disabled button is not left checked.
    connect(&m_clear, &QPushButton::clicked, this, [this] {
        if (m_clearList) {
            m_clearList();
        }
        m_recent.clear();
        m_choices.button(1)->setChecked(true);
        m_choices.button(2)->setEnabled(false);
        update();
    });
    // Run once so the combo box and Clear start disabled, since neither default choice is the
    // recent one.
    update();
}

void StartupChoiceDialog::update() {
    const bool recent = m_choices.checkedId() == 2;
    m_recent.setEnabled(recent);
    m_clear.setEnabled(recent);
}

FirstRunDialog::FirstRunDialog(std::function<void()> setUnits, std::function<void()> setExport,
                               std::function<void()> setComm, std::function<void()> setMisc,
                               QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Linvale Setup"));
    auto* layout = new QVBoxLayout(this);
    // A null action leaves its button disabled instead of connecting it.
    auto add = [&](const char* text, std::function<void()> action) {
        auto* button = new QPushButton(QString::fromLatin1(text));
        if (action) {
            connect(button, &QPushButton::clicked, this, std::move(action));
        } else {
            button->setEnabled(false);
        }
        layout->addWidget(button);
    };
    add("Set Units...", std::move(setUnits));
    add("Set Export...", std::move(setExport));
    add("Set Comm...", std::move(setComm));
    add("Set Misc...", std::move(setMisc));
    // Help is given no action, so it is always disabled.
    add("&Help", nullptr);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace linvale::app
