// The COGO tools of the program: Point Direction Distance, Point to Point
// Inverse and Intersection, modeless windows beside the record list of one
// job, and Select 2 Points, which one of them opens to measure a direction
// and a distance between two points of the job. The geometry, the point
// index and the texts of what Create stores are those of frontend/cogo.h,
// which linvale-cli shares.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "job_document.h"
#include "linvale/frontend/cogo.h"
#include "record_view.h"
#include "value_edit.h"

class QGridLayout;

namespace linvale::app {

// One job as the COGO tools see it: its points by name or picked record, the
// names it holds, and the records a created point is appended as. The point
// index is built from a copy of the job's coordinate table when the tool
// opens (a calculation may replace the job's own table meanwhile); points
// created since are found by name at once.
class CogoJob : public QObject, public ValueFormatSource {
    Q_OBJECT

  public:
    CogoJob(JobDocument& document, RecordView& view, QObject* parent = nullptr);
    ~CogoJob() override;

    // Whether the job's list and document still exist.
    bool alive() const { return m_view != nullptr && m_document != nullptr; }
    RecordView* view() const { return m_view; }
    int slot() const { return m_slot; }
    // 0: N above E, 1: E above N.
    int coordOrder() const { return m_coordOrder; }

    // The list's formats; the last ones known once the list is gone.
    frontend::ValueFormat valueFormat() const override;

    // The point of a picked record, or of a name when `record` is -1.
    std::optional<frontend::cogo::Point> lookUp(const std::string& name, int record) const;
    bool nameTaken(const std::string& name) const;
    // Appends the records at the end of the job, each as an undo step of its
    // own; the name of the coordinate record that closes them goes into the
    // point index. False when the job refused one ("Error inserting record."
    // has been shown; the records before it stay).
    bool append(const std::vector<SurveyRecord>& records);

  Q_SIGNALS:
    // The current row of the list changed to `row` (not by an append), or
    // Enter was pressed on it.
    void recordChosen(int row);
    // The list or the document went away.
    void closed();

  private:
    QPointer<JobDocument> m_document;
    QPointer<RecordView> m_view;
    int m_slot = -1;
    int m_coordOrder = 0;
    mutable frontend::ValueFormat m_lastFormat;
    std::vector<CoordTbl> m_table;
    frontend::cogo::PointIndex m_index;
};

// A point of a tool: the "Name" pick button and the name field, and (except
// in Select 2 Points) the N, E, Z and read-only Code fields. Typing a name
// or picking a record looks the point up: a point of the job fills and
// disables N, E and Z; an unknown name empties and enables them for typed
// coordinates.
class PointField : public QObject {
    Q_OBJECT

  public:
    // Select 2 Points has no coordinates, the Intersection no code field.
    PointField(CogoJob& job, const QString& pickCaption, bool withCoordinates, bool withCode,
               QObject* parent = nullptr);

    QPushButton& pickButton() { return *m_pick; }
    ValueEdit& nameEdit() { return *m_name; }
    // Null without coordinates (code: without a code field).
    ValueEdit* nEdit() { return m_n; }
    ValueEdit* eEdit() { return m_e; }
    ValueEdit* zEdit() { return m_z; }
    QLineEdit* codeEdit() { return m_code; }

    QString name() const;
    bool found() const { return m_found; }
    int record() const { return m_record; }
    bool inPickMode() const { return m_picking; }
    // The point as the fields hold it.
    frontend::cogo::Point point() const;

    // Enters or leaves pick mode (the name field shows "Pick a Point" and
    // is disabled, the button reads "Cancel"); leaving it empties the name.
    void setPickMode(bool on);
    // A record chosen in the list while in pick mode: false (and pick mode
    // stays) when the record holds no point.
    bool deliverPick(int row);
    // Looks the name (or the picked record) up and fills the fields.
    void lookUp();
    // Shows a point without looking it up (a base point that advances).
    void setPoint(const frontend::cogo::Point& point);
    void clear();
    // Locked: the pick button, the name and N and E cannot be used (while
    // the Select 2 Points of Point Direction Distance is open).
    void setLocked(bool locked);

  Q_SIGNALS:
    // The pick button was pressed (the dialog moves pick mode).
    void pickPressed(linvale::app::PointField* field);
    // The point changed: looked up, picked or coordinates typed.
    void changed();

  private:
    void showFound(bool found);

    CogoJob& m_job;
    QString m_pickCaption;
    QPushButton* m_pick;
    ValueEdit* m_name;
    QValidator* m_capitals;
    ValueEdit* m_n = nullptr;
    ValueEdit* m_e = nullptr;
    ValueEdit* m_z = nullptr;
    QLineEdit* m_code = nullptr;
    bool m_found = false;
    bool m_picking = false;
    bool m_locked = false;
    int m_record = -1;
};

// What the tools share: the title with the job's name, the point fields and
// their pick mode, the keys between the fields, and the end of the job.
class CogoDialog : public QDialog {
    Q_OBJECT

  public:
    ~CogoDialog() override;

    CogoJob& job() { return *m_job; }
    // The caption without the job name ("Point Direction Distance").
    const QString& caption() const { return m_caption; }
    // Writes the title "<caption> [<jobName>]" (after a Save As too).
    void setJobName(const QString& jobName);
    const QString& jobName() const { return m_jobName; }
    // The point field in pick mode, or null.
    PointField* pickingField() const { return m_picking; }

  protected:
    CogoDialog(std::shared_ptr<CogoJob> job, const QString& caption, const QString& jobName,
               QWidget* parent);

    PointField* addPoint(const QString& pickCaption, bool withCoordinates, bool withCode = true);
    ValueEdit* valueField(frontend::ValueKind kind);
    ValueEdit* nameField();
    // The fields Enter, Tab, Down and Up move between, in order.
    void setChain(std::vector<QWidget*> chain);
    void moveFocus(QWidget* from, bool back, bool enter = false);
    // Where Enter and Down go from the last field of the chain.
    virtual void endOfChain(QWidget* from, bool enter);
    // An Enter within 250 ms of this is ignored (the Enter that pressed
    // Create is released in the field the focus went to).
    void guardEnter() { m_sinceCreate.start(); }
    // Called by the point fields and every value read; a tool fills its
    // results here.
    virtual void recompute() {}
    // The angle texts of the tool tips: "Azimuth" or "Bearing".
    QString notation() const;

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    std::shared_ptr<CogoJob> m_job;

  private:
    void pickPressed(PointField* field);
    void recordChosen(int row);
    void keyFrom(QWidget* field, ValueEdit::Key key, bool* consumed);

    QString m_caption;
    QString m_jobName;
    std::vector<PointField*> m_points;
    PointField* m_picking = nullptr;
    std::vector<QWidget*> m_chain;
    QElapsedTimer m_sinceCreate;
    QWidget* m_enterPressedIn = nullptr;
    bool m_closing = false;
};

// "Select 2 Points": two names of the job; OK reports the direction and the
// distance from the first point to the second and closes, Cancel reports no
// result. The dialog deletes itself once it has reported.
class SelectTwoPointsDialog : public CogoDialog {
    Q_OBJECT

  public:
    SelectTwoPointsDialog(std::shared_ptr<CogoJob> job, const QString& firstName,
                          const QString& jobName, QWidget* owner);

    PointField& first() { return *m_first; }
    PointField& second() { return *m_second; }
    QPushButton& okButton() { return *m_ok; }
    QPushButton& cancelButton() { return *m_cancel; }

  Q_SIGNALS:
    // Once, on OK or Cancel (or when the window is closed).
    void reported(bool success, double direction, double distance);

  protected:
    void recompute() override;
    void endOfChain(QWidget* from, bool enter) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void okPressed();
    void report(bool success, double direction, double distance);

    PointField* m_first;
    PointField* m_second;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_reported = false;
};

// What the three tools share besides CogoDialog: the Select 2 Points
// dialog they open (one at a time).
class CogoToolDialog : public CogoDialog {
    Q_OBJECT

  public:
    // The Select 2 Points dialog open now, or null.
    SelectTwoPointsDialog* selectTwoPoints() const { return m_select; }
    // Tells the tool (and its Select 2 Points) the job's new name.
    void renameJob(const QString& jobName);
    // The job window closes: the tool closes with it (it also closes by
    // itself once the job's record list is destroyed).
    void jobClosed();

  protected:
    using CogoDialog::CogoDialog;

    // The "New Point" fields of Point Direction Distance and Intersection:
    // the name, N and E (shown only), Z, the code and Create.
    struct NewPointFields {
        ValueEdit* name = nullptr;
        ValueEdit* N = nullptr;
        ValueEdit* E = nullptr;
        ValueEdit* Z = nullptr;
        ValueEdit* code = nullptr;
        QPushButton* create = nullptr;
    };
    // Makes them, placed in `grid` from its first row in the job's
    // coordinate order (Create is left for the tool to place).
    void addNewPoint(QGridLayout* grid);
    // The name Create stores, or nothing: an empty name or an empty N or E
    // does nothing, a name the job holds is said and its text selected.
    std::optional<std::string> nameToCreate();
    // After a Create: N, E, Z and the code emptied, Create disabled.
    void clearCreated();
    // Enter or Down in the code field: Create takes the focus and becomes
    // the default button (a tool without new point goes round its fields).
    void endOfChain(QWidget* from, bool enter) override;

    NewPointFields m_new;

    // Opens Select 2 Points with `firstName` as its first point (or shows
    // the one open); `done` gets a successful result, then the tool
    // recomputes.
    void openSelectTwoPoints(const QString& firstName,
                             std::function<void(double direction, double distance)> done);
    // Disables (open) and enables again what the tool keeps from being used
    // while Select 2 Points is open.
    virtual void selectTwoPointsOpen(bool open) = 0;
    void closeEvent(QCloseEvent* event) override;

  private:
    QPointer<SelectTwoPointsDialog> m_select;
};

// "Point Direction Distance": a new point from a base point, a direction, a
// horizontal distance and a height difference.
class DirectionDistanceDialog : public CogoToolDialog {
    Q_OBJECT

  public:
    DirectionDistanceDialog(JobDocument& document, RecordView& view, const QString& jobName,
                            QWidget* parent = nullptr);

    PointField& base() { return *m_base; }
    QPushButton& angleButton() { return *m_angleButton; }
    ValueEdit& angleEdit() { return *m_angle; }
    QPushButton& hdButton() { return *m_hdButton; }
    ValueEdit& hdEdit() { return *m_hd; }
    ValueEdit& vdEdit() { return *m_vd; }
    QRadioButton& radial() { return *m_radial; }
    QRadioButton& continuous() { return *m_continuous; }
    QPushButton& previousButton() { return *m_previous; }
    ValueEdit& newName() { return *m_new.name; }
    ValueEdit& newN() { return *m_new.N; }
    ValueEdit& newE() { return *m_new.E; }
    ValueEdit& newZ() { return *m_new.Z; }
    QLineEdit& newCode() { return *m_new.code; }
    QPushButton& createButton() { return *m_new.create; }

  protected:
    void recompute() override;
    void selectTwoPointsOpen(bool open) override;

  private:
    void updateCreate();
    void create();
    void previous();

    PointField* m_base;
    QPushButton* m_angleButton;
    ValueEdit* m_angle;
    QPushButton* m_hdButton;
    ValueEdit* m_hd;
    ValueEdit* m_vd;
    QRadioButton* m_radial;
    QRadioButton* m_continuous;
    QPushButton* m_previous;
    bool m_result = false;
    bool m_selecting = false;
    frontend::cogo::Point m_previousBase;
};

// "Point to Point Inverse": direction, horizontal distance and height
// difference between two points. It stores nothing.
class InverseDialog : public CogoToolDialog {
    Q_OBJECT

  public:
    InverseDialog(JobDocument& document, RecordView& view, const QString& jobName,
                  QWidget* parent = nullptr);

    PointField& base() { return *m_base; }
    PointField& second() { return *m_second; }
    QLabel& resultCaption() { return *m_caption; }
    ValueEdit& angleEdit() { return *m_angle; }
    ValueEdit& hdEdit() { return *m_hd; }
    ValueEdit& vdEdit() { return *m_vd; }
    QRadioButton& radial() { return *m_radial; }
    QRadioButton& continuous() { return *m_continuous; }
    QPushButton& previousButton() { return *m_previous; }

  protected:
    void recompute() override;
    void selectTwoPointsOpen(bool /*open*/) override {}

  private:
    void secondLeft();
    void previous();

    PointField* m_base;
    PointField* m_second;
    QLabel* m_caption;
    ValueEdit* m_angle;
    ValueEdit* m_hd;
    ValueEdit* m_vd;
    QRadioButton* m_radial;
    QRadioButton* m_continuous;
    QPushButton* m_previous;
    frontend::cogo::Point m_previousBase;
    bool m_busy = false;
};

// "Intersection": a new point where two objects meet, each a line (point,
// direction, angle offset, offset) or a circle (point, radius, offset).
class IntersectionDialog : public CogoToolDialog {
    Q_OBJECT

  public:
    IntersectionDialog(JobDocument& document, RecordView& view, const QString& jobName,
                       QWidget* parent = nullptr);

    struct Object {
        QGroupBox* box = nullptr;
        QRadioButton* line = nullptr;
        QRadioButton* dist = nullptr;
        PointField* point = nullptr;
        QPushButton* valueButton = nullptr;
        ValueEdit* value = nullptr;
        QLabel* angleOffsetLabel = nullptr;
        QComboBox* angleOffsets = nullptr;
        ValueEdit* angleOffset = nullptr;  // the edit part of the list
        QPushButton* offsetButton = nullptr;
        ValueEdit* offset = nullptr;
        QRadioButton* right = nullptr;  // "R" or "+"
        QRadioButton* left = nullptr;   // "L" or "-"
    };
    Object& object(int k) { return m_objects[static_cast<std::size_t>(k)]; }
    // The object as the fields hold it.
    frontend::cogo::IntersectionObject geometry(int k) const;
    const std::vector<double>& angleOffsetValues() const { return m_angleOffsetValues; }

    ValueEdit& newName() { return *m_new.name; }
    ValueEdit& newN() { return *m_new.N; }
    ValueEdit& newE() { return *m_new.E; }
    ValueEdit& newZ() { return *m_new.Z; }
    QLineEdit& newCode() { return *m_new.code; }
    QPushButton& createButton() { return *m_new.create; }
    QGroupBox& solutionBox() { return *m_solutionBox; }
    QRadioButton& solutionA() { return *m_a; }
    QRadioButton& solutionB() { return *m_b; }

  protected:
    void recompute() override;
    void selectTwoPointsOpen(bool open) override;

  private:
    void buildObject(int k);
    void setMode(int k, bool circle);
    void angleOffsetChosen(int k, int index);
    void angleOffsetEntered(int k);
    void offsetRead(int k);
    void showSolution();
    void create();

    std::array<Object, 2> m_objects;
    std::vector<double> m_angleOffsetValues;
    QGroupBox* m_solutionBox;
    QRadioButton* m_a;
    QRadioButton* m_b;
    frontend::cogo::Solutions m_solutions;
};

}  // namespace linvale::app
