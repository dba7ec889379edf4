#pragma once

#include <QDialog>
#include "DataSet.h"
#include "WriteResult.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QAbstractButton;
class QLabel;
class RecordNavigator;
class TFrm_Data;

// The shape all record editors share: a modal dialog opened to add or to edit, a record
// navigator over the data set being edited, Enter moving to the next control, and list
// buttons that open the reference list behind a drop-down at its page.
//
// The stores write the records; an editor collects what was typed, hands it to its store and
// shows here what the write did.
class RecordEditor : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    RecordEditor(TFrm_Data &data, Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    bool isAdding() const { return m_mode == Mode::Add; }

    // A record's columns with their values, in the order they are written.
    using Fields = RecordFields;

    // Opens an editor modally while its global reference points to it; nothing happens when
    // the data set it needs (the customers to add to, the records to edit) is empty, and a
    // record deleted by another workstation is not opened.
    template <class Editor, class... Args>
    static void runModal(QPointer<Editor> &reference, const DataSet *needed, Args &&...args)
    {
        if (needed->isEmpty() || !currentRecordExists(needed))
            return;
        Editor editor(std::forward<Args>(args)...);
        reference = &editor;
        editor.exec();
    }

    // Deletes the current row of records by remove (a store's, given the row's key); the data
    // set reopens near the same position. A database error is shown and changes nothing.
    static bool deleteCurrentRecord(TFrm_Data &data, DataSet *records,
                                    const std::function<WriteResult(const QVariant &key)> &remove);

    // Esc, the close box and the exit button: with something typed and not saved the
    // operator is asked first, and No keeps the dialog open.
    void reject() override;
    static QString discardQuestion();
    // Asked when the navigator leaves a record with something typed: save, drop it, or stay.
    static QString leaveQuestion();

    // Texts longer than their columns are refused before anything is written: false, after
    // a message naming the field.
    static bool fitsColumns(const QString &table, const Fields &fields);
    static bool fitsColumns(const QString &table, const QVariantMap &values);
    static QString tooLongText(const WriteResult &result);

    static QString changedElsewhereText();
    static QString deletedElsewhereText();
    static QString customerGoneText();

protected:
    // Call once the form's controls exist: Enter handling and the navigator.
    void setUpForm(RecordNavigator *navigator, DataSet *records);
    void connectListButton(QAbstractButton *button, const QString &table);
    // Names the current customer, whose records the editor adds and edits.
    void showCustomer(QLabel *label);
    // Window title and OK caption of the mode.
    void setModeCaptions(QAbstractButton *okButton, const QString &addTitle, const QString &editTitle,
                         const QString &addOk = QStringLiteral("新增(&A)"),
                         const QString &editOk = QStringLiteral("保存(&S)"));
    // Call whenever the controls are filled from the current row of records (edit mode): the
    // next save writes over that record only while it is still as it was then.
    void recordLoaded(const DataSet *records);
    void recordLoaded(const QVariant &key, const QVariant &version);
    QVariant loadedKey() const { return m_loadedKey; }
    QVariant loadedVersion() const { return m_loadedVersion; }
    // The current customer, whose records the editor adds and edits.
    QVariant customerKey() const;
    // Shows what a store's write of the record did: a refusal (too long, changed or deleted
    // elsewhere, customer gone) or the database's error; a record written is shown and
    // current in records, and is what the next save of this dialog writes over.
    bool showSaved(DataSet *records, const WriteResult &result);
    // The navigator moved to another row of the data set.
    virtual void recordMoved() = 0;
    // Checks and writes what the controls hold, as the OK button does, without closing or
    // clearing; false when nothing was saved (the reason has been shown).
    virtual bool saveChanges() = 0;
    // What the controls hold now counts as saved: call after loading, clearing or saving.
    void markClean();
    // Something typed since markClean(); editors that keep more (goods lines) add theirs.
    virtual bool hasUnsavedChanges() const;

    TFrm_Data &m_data;

private:
    // Keyed by control: a layout may reorder the children without anything being typed.
    using FieldValues = QHash<const QWidget *, QString>;
    FieldValues fieldValues() const;
    static bool currentRecordExists(const DataSet *records);
    static void showRefusal(const QString &text);
    bool mayLeaveRecord();

    Mode m_mode;
    QVariant m_loadedKey;
    QVariant m_loadedVersion;
    FieldValues m_cleanValues;
};
