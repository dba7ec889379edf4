/*
 * Edits a working copy of the report's template (m_layout) that the DesignCanvas draws and changes
 * through a pointer. Every change goes through edit(): beginEdit snapshots the template, the
 * change is applied, and finishEdit pushes a Step holding the before and after copies onto the
 * QUndoStack. Undo and redo put a whole copy back, restore the selection and refill the property
 * panel. refreshProperties fills the controls from the selection with m_refreshing set, so the
 * control signals wired in connectProperties record nothing meanwhile. Saving copies m_layout into
 * the Report and marks the undo stack clean, which clears the title's asterisk and the close
 * prompt.
 */
#include "ReportDesigner.h"
#include "ui_ReportDesigner.h"

#include "MessageBoxes.h"
#include "ProgramFiles.h"
#include "Report.h"
#include "ReportDataSets.h"
#include "ReportExpression.h"
#include "ReportFonts.h"
#include "ReportPreview.h"
#include "ReportXml.h"
#include "TFrm_Data.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QUndoStack>

// Set by the constructor to the open designer. Being a QPointer, it turns null once that dialog is
// destroyed.
QPointer<ReportDesigner> Frm_Designer;

namespace {

const QString Caption = QStringLiteral("报表设计");

// Sizes are in millimetres, short side first. refreshProperties compares them with the page's
// sides sorted by length.
struct Paper
{
    const char *name;
    double width;
    double height;
};
// Portrait sizes; the last entry of the list is "自定义".
constexpr Paper papers[] = {{"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"Letter", 215.9, 279.4}};

// Ids under which successive changes of one property merge into one undo step.
enum PropertyIds {
    // QUndoStack merges only consecutive commands with equal ids other than -1, so each property
    // gets its own id. Adding and deleting pass -1 and never merge. Paper, orientation, width and
    // height all share PaperId, so a run of page-size changes undoes as one step.
    TextId = 100, LeftId, TopId, WidthId, HeightId, FrameId, FontId, FontSizeId, BoldId, AlignId, VAlignId, WrapId,
    LineWidthId, BandHeightId, DataSetId, PaperId, MarginId
};

// Bands stand in this order, top to bottom; data bands and their children in the middle.
int bandRank(ReportBand::Type type)
{
    switch (type) {
    case ReportBand::Type::ReportTitle: return 0;
    case ReportBand::Type::PageHeader: return 1;
    case ReportBand::Type::ColumnHeader: return 2;
    case ReportBand::Type::MasterData:
    case ReportBand::Type::DetailData:
    case ReportBand::Type::Child: return 3;
    case ReportBand::Type::ReportSummary: return 4;
    case ReportBand::Type::PageFooter: return 5;
    }
    // Any type not listed ranks with the data bands.
    return 3;
}

} // namespace

// One undoable change: the template before and after it, and what was selected.
class ReportDesigner::Step : public QUndoCommand
{
public:
    // Both templates are taken by value and moved in, so the step owns full copies independent of
    // m_layout.
    Step(ReportDesigner &designer, const QString &text, int mergeId, ReportTemplate before, ReportTemplate after,
         DesignCanvas::Selection selection)
        : QUndoCommand(text), m_designer(designer), m_mergeId(mergeId), m_before(std::move(before)),
          m_after(std::move(after)), m_selection(selection)
    {
    }

    // Returned to QUndoStack, which tries mergeWith only when the next pushed command has the same
    // id.
    int id() const override { return m_mergeId; }
    // Every command pushed in this file is a Step, so the cast matches. Merging happens only when
    // the same band and item are selected. It keeps this step's before and takes the newer after,
    // so typing into one text box undoes in one step, while editing another object starts a new
    // one.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *step = static_cast<const Step *>(other);
        if (!(step->m_selection == m_selection))
            return false;
        m_after = step->m_after;
        return true;
    }
    void undo() override { restore(m_before); }
    // QUndoStack::push calls redo at once. The first call only sets the flag, because finishEdit
    // pushes after m_layout already holds the change; later redos copy m_after back.
    void redo() override
    {
        // The change is already made when the step is recorded.
        if (m_recorded)
            restore(m_after);
        m_recorded = true;
    }

private:
    // setLayout assigns into m_layout rather than replacing it, so the canvas pointer stays valid.
    // The selection is the one recorded when the step was pushed. The refresh makes the controls
    // show the restored values.
    void restore(const ReportTemplate &layout)
    {
        m_designer.setLayout(layout);
        m_designer.m_ui->Canvas_Page->setSelection(m_selection);
        m_designer.refreshProperties();
    }

    // The undo stack is a child of the designer, so steps are deleted with it and never outlive
    // this reference.
    ReportDesigner &m_designer;
    int m_mergeId;
    ReportTemplate m_before;
    ReportTemplate m_after;
    DesignCanvas::Selection m_selection;
    bool m_recorded = false;
};

// m_layout starts as a copy of the report's template; the Report itself is changed only by save().
ReportDesigner::ReportDesigner(TFrm_Data &data, Report &report, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportDesigner>()), m_data(data), m_report(report),
      m_layout(report.layout()), m_undo(new QUndoStack(this))
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_ui->Splitter_Main->setStretchFactor(1, 1);
    // Within the screen, less its frame, on small screens.
    resize(size().boundedTo(screen()->availableGeometry().size() * 0.94));
    // The side panes get 160 and 270 pixels and the canvas gets the rest. For example, a
    // 1200-pixel dialog gives the canvas 1200 - 430 = 770.
    m_ui->Splitter_Main->setSizes({160, width() - 430, 270});
    m_ui->Combo_Zoom->setCurrentText(QStringLiteral("100%"));
    m_ui->Combo_Font->addItems(ReportFonts::families());
    // The blank first entry lets a band without a data set show an empty choice.
    m_ui->Combo_BandDataSet->addItem(QString());
    m_ui->Combo_BandDataSet->addItems(ReportDataSets::dataSetNames());
    fillFieldList();

    // One action per band type, each calling addBand with that type. Object names are "Band_" plus
    // the type name.
    auto *bands = new QMenu(m_ui->Btn_AddBand);
    bands->setObjectName(QStringLiteral("Menu_Bands"));
    for (auto type : {ReportBand::Type::ReportTitle, ReportBand::Type::PageHeader, ReportBand::Type::ColumnHeader,
                      ReportBand::Type::MasterData, ReportBand::Type::DetailData, ReportBand::Type::Child,
                      ReportBand::Type::ReportSummary, ReportBand::Type::PageFooter}) {
        QAction *action = bands->addAction(ReportTemplate::bandTypeCaption(type), this, [this, type] { addBand(type); });
        action->setObjectName(QStringLiteral("Band_") + ReportTemplate::bandTypeName(type));
    }
    m_ui->Btn_AddBand->setMenu(bands);

    DesignCanvas *canvas = m_ui->Canvas_Page;
    // The canvas keeps this pointer for the dialog's life, so m_layout must be changed in place,
    // never reseated.
    canvas->setTemplate(&m_layout);
    connect(canvas, &DesignCanvas::selectionChanged, this, &ReportDesigner::refreshProperties);
    connect(canvas, &DesignCanvas::editStarted, this, &ReportDesigner::beginEdit);
    // A drag or resize on the canvas changes geometry, so the panel is refilled after the step is
    // recorded.
    connect(canvas, &DesignCanvas::editFinished, this, [this](const QString &what, int id) {
        finishEdit(what, id);
        refreshProperties();
    });
    connect(canvas, &DesignCanvas::deleteRequested, this, &ReportDesigner::Btn_DeleteClick);
    // The hovered band index is used directly as an index into bands, so the canvas must report a
    // valid band.
    connect(canvas, &DesignCanvas::positionHovered, this, [this](const QPointF &mm, int band) {
        m_ui->Label_Status->setText(QStringLiteral("%1  左 %2 mm, 上 %3 mm")
                                        .arg(m_layout.bands[size_t(band)].name)
                                        .arg(mm.x(), 0, 'f', 1)
                                        .arg(mm.y(), 0, 'f', 1));
    });

    connect(m_ui->Btn_Save, &QToolButton::clicked, this, &ReportDesigner::Btn_SaveClick);
    connect(m_ui->Btn_Preview, &QToolButton::clicked, this, &ReportDesigner::Btn_PreviewClick);
    connect(m_ui->Btn_Undo, &QToolButton::clicked, m_undo, &QUndoStack::undo);
    connect(m_ui->Btn_Redo, &QToolButton::clicked, m_undo, &QUndoStack::redo);
    connect(m_undo, &QUndoStack::canUndoChanged, m_ui->Btn_Undo, &QWidget::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, m_ui->Btn_Redo, &QWidget::setEnabled);
    // cleanChanged fires when the stack enters or leaves its clean state, such as after a save or
    // after undoing back to it.
    connect(m_undo, &QUndoStack::cleanChanged, this, &ReportDesigner::showTitle);
    // canUndoChanged and canRedoChanged fire only on a change, so the buttons start disabled to
    // match the empty stack.
    m_ui->Btn_Undo->setEnabled(false);
    m_ui->Btn_Redo->setEnabled(false);
    new QShortcut(QKeySequence::Undo, this, m_undo, &QUndoStack::undo);
    new QShortcut(QKeySequence::Redo, this, m_undo, &QUndoStack::redo);
    new QShortcut(QKeySequence::Save, this, this, &ReportDesigner::Btn_SaveClick);
    connect(m_ui->Btn_AddText, &QToolButton::clicked, this, &ReportDesigner::Btn_AddTextClick);
    connect(m_ui->Btn_AddLine, &QToolButton::clicked, this, &ReportDesigner::Btn_AddLineClick);
    connect(m_ui->Btn_AddRect, &QToolButton::clicked, this, &ReportDesigner::Btn_AddRectClick);
    connect(m_ui->Btn_AddPicture, &QToolButton::clicked, this, &ReportDesigner::Btn_AddPictureClick);
    connect(m_ui->Btn_Delete, &QToolButton::clicked, this, &ReportDesigner::Btn_DeleteClick);
    connect(m_ui->Btn_DeleteBand, &QToolButton::clicked, this, &ReportDesigner::Btn_DeleteBandClick);
    connect(m_ui->Btn_Close, &QPushButton::clicked, this, &ReportDesigner::reject);
    // For example, "150%" becomes 150 before reaching setZoom.
    connect(m_ui->Combo_Zoom, &QComboBox::currentTextChanged, this,
            [canvas](const QString &text) { canvas->setZoom(QString(text).remove(QLatin1Char('%')).toInt()); });
    connect(m_ui->Tree_Fields, &QTreeWidget::itemDoubleClicked, this, &ReportDesigner::Tree_FieldsDoubleClick);
    // Signals are wired first. The following refresh runs with m_refreshing set, so loading the
    // initial values pushes no step.
    connectProperties();
    refreshProperties();
    showTitle();
    Frm_Designer = this;
}

ReportDesigner::~ReportDesigner() = default;

// Runs the designer as a modal dialog on the stack. It is destroyed on return, which nulls
// Frm_Designer.
void ReportDesigner::DesignReport(TFrm_Data &data, Report &report, QWidget *parent)
{
    // A damaged template is named; the designer then starts from an empty report.
    if (!report.loadError().isEmpty())
        MessageBoxes::error(report.loadError());
    ReportDesigner designer(data, report, parent);
    designer.exec();
}

bool ReportDesigner::isModified() const
{
    // The empty stack starts clean and save() marks it clean again, so undoing back to the saved
    // state also counts as unmodified.
    return !m_undo->isClean();
}

void ReportDesigner::showTitle()
{
    // For example, "报表设计 - name *" while unsaved changes exist.
    setWindowTitle(Caption + QStringLiteral(" - ") + m_report.displayName() + (isModified() ? QStringLiteral(" *") : QString()));
}

// Builds one top-level node per data set with its fields as children, then a system-variable
// group. Tree_FieldsDoubleClick relies on this: only child items carry an insertable field.
void ReportDesigner::fillFieldList()
{
    for (const QString &dataSet : ReportDataSets::dataSetNames()) {
        auto *top = new QTreeWidgetItem(m_ui->Tree_Fields, {dataSet});
        for (const QString &field : ReportDataSets::fieldNames(dataSet))
            new QTreeWidgetItem(top, {field});
    }
    auto *other = new QTreeWidgetItem(m_ui->Tree_Fields, {QStringLiteral("系统变量")});
    for (const char *variable : {"[Date]", "[Time]", "[Page#]"})
        new QTreeWidgetItem(other, {QString::fromLatin1(variable)});
    // The system-variable group is always added, so a first top-level item always exists.
    m_ui->Tree_Fields->topLevelItem(0)->setExpanded(true);
}

void ReportDesigner::setLayout(const ReportTemplate &layout)
{
    m_layout = layout;
    m_ui->Canvas_Page->templateChanged();
}

void ReportDesigner::beginEdit()
{
    // Takes a full copy of the template; finishEdit compares against it.
    m_beforeEdit = m_layout;
}

void ReportDesigner::finishEdit(const QString &what, int mergeId)
{
    // Comparing the XML of both copies means an action that leaves the template unchanged, such as
    // a click without a drag, records no step.
    if (ReportXml::write(m_beforeEdit) == ReportXml::write(m_layout))
        return;
    // The selection stored is the one after the change; undo and redo restore it.
    m_undo->push(new Step(*this, what, mergeId, m_beforeEdit, m_layout, m_ui->Canvas_Page->selection()));
    m_ui->Canvas_Page->templateChanged();
}

// While refreshProperties sets control values, their change signals reach here and are ignored, so
// refreshing never records edits.
void ReportDesigner::edit(const QString &what, int mergeId, const std::function<void()> &change)
{
    if (m_refreshing)
        return;
    beginEdit();
    change();
    finishEdit(what, mergeId);
}

// Picks the band for a new object: the selected band, else the first MasterData band, else band 0.
// It may add a band to m_layout, so it must run inside an edit; addItem does so, which makes the
// new band part of the same undo step as the object.
int ReportDesigner::targetBand()
{
    const DesignCanvas::Selection selection = m_ui->Canvas_Page->selection();
    if (selection.band >= 0)
        return selection.band;
    for (size_t band = 0; band < m_layout.bands.size(); ++band) {
        if (m_layout.bands[band].type == ReportBand::Type::MasterData)
            return int(band);
    }
    if (!m_layout.bands.empty())
        return 0;
    // A new report: its first object goes into a data band over the customers.
    ReportBand band;
    band.type = ReportBand::Type::MasterData;
    band.name = m_layout.unusedName(QStringLiteral("MasterData"));
    band.dataSet = QStringLiteral("S");
    m_layout.bands.push_back(band);
    return 0;
}

void ReportDesigner::addItem(ReportItem item)
{
    // Both indexes stay -1 when edit skips the change during a refresh, and then nothing is
    // selected.
    int band = -1;
    int index = -1;
    edit(QStringLiteral("添加对象"), -1, [&] {
        band = targetBand();
        // Indexed by the numeric value of item.kind. unusedName turns the prefix into a name not
        // yet used in the template.
        static const QString prefixes[] = {QStringLiteral("Memo"), QStringLiteral("Line"), QStringLiteral("Shape"),
                                           QStringLiteral("Picture"), QString()};
        item.name = m_layout.unusedName(prefixes[int(item.kind)]);
        auto &items = m_layout.bands[size_t(band)].items;
        items.push_back(item);
        index = int(items.size()) - 1;
    });
    if (index >= 0) {
        m_ui->Canvas_Page->setSelection({band, index});
        m_ui->Canvas_Page->setFocus();
    }
}

void ReportDesigner::Btn_AddTextClick()
{
    ReportItem item;
    // Geometry is in millimetres from the band's top left: a 30 × 5 box placed 2 mm in.
    item.geometry = QRectF(2, 2, 30, 5);
    item.text = QStringLiteral("文本");
    addItem(item);
}

void ReportDesigner::Btn_AddLineClick()
{
    ReportItem item;
    item.kind = ReportItem::Kind::Line;
    item.geometry = QRectF(2, 2, 40, 0);
    addItem(item);
}

void ReportDesigner::Btn_AddRectClick()
{
    ReportItem item;
    item.kind = ReportItem::Kind::Rect;
    item.geometry = QRectF(2, 2, 40, 10);
    addItem(item);
}

void ReportDesigner::Btn_AddPictureClick()
{
    QFileDialog dialog(this, QStringLiteral("选择图片"), QString(), QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
    dialog.setObjectName(QStringLiteral("Dialog_Picture"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QFile file(dialog.selectedFiles().constFirst());
    // The image is decoded only to check that it can be read and to get its proportions. The item
    // stores the file's raw bytes.
    const QImage image(file.fileName());
    if (image.isNull() || !file.open(QIODevice::ReadOnly)) {
        MessageBoxes::box(QStringLiteral("无法读取图片 %1").arg(QFileInfo(file).fileName()), Caption, QMessageBox::Warning);
        return;
    }
    ReportItem item;
    item.kind = ReportItem::Kind::Picture;
    // Its own proportions, 30 mm wide.
    item.geometry = QRectF(2, 2, 30, 30.0 * image.height() / qMax(1, image.width()));
    item.picture = file.readAll();
    addItem(item);
}

void ReportDesigner::Btn_DeleteClick()
{
    const DesignCanvas::Selection selection = m_ui->Canvas_Page->selection();
    if (selection.band < 0)
        return;
    // A band selected without an object means the band itself is to be deleted.
    if (selection.item < 0) {
        Btn_DeleteBandClick();
        return;
    }
    edit(QStringLiteral("删除对象"), -1, [&] {
        auto &items = m_layout.bands[size_t(selection.band)].items;
        items.erase(items.begin() + selection.item);
    });
    // Leaves the band selected with no object, so the canvas holds no index past the shortened
    // list.
    m_ui->Canvas_Page->setSelection({selection.band, -1});
}

void ReportDesigner::Btn_DeleteBandClick()
{
    const int band = m_ui->Canvas_Page->selection().band;
    if (band < 0)
        return;
    // The reference is read before the erase below. Only a band that holds objects needs
    // confirmation; an empty band goes without asking.
    const ReportBand &doomed = m_layout.bands[size_t(band)];
    if (!doomed.items.empty()
        && MessageBoxes::box(QStringLiteral("删除带区 %1 和其中的 %2 个对象吗?").arg(doomed.name).arg(doomed.items.size()), Caption,
                             QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // The selection is cleared before the erase, so the canvas never points at a removed band and
    // the Step records an empty selection.
    m_ui->Canvas_Page->setSelection({});
    edit(QStringLiteral("删除带区"), -1, [&] { m_layout.bands.erase(m_layout.bands.begin() + band); });
}

// A new data-type band (rank 3) goes right after a selected data-type band. Otherwise it goes
// before the first band ranked higher, or at the end. For example, with [PageHeader, MasterData,
// PageFooter], ReportSummary (rank 4) goes to index 2, before PageFooter (rank 5). DetailData
// added while MasterData at index 1 is selected also goes to index 2.
void ReportDesigner::addBand(ReportBand::Type type)
{
    const int rank = bandRank(type);
    const int selected = m_ui->Canvas_Page->selection().band;
    int position = int(m_layout.bands.size());
    if (rank == 3 && selected >= 0 && bandRank(m_layout.bands[size_t(selected)].type) == 3) {
        position = selected + 1;
    } else {
        for (size_t i = 0; i < m_layout.bands.size(); ++i) {
            if (bandRank(m_layout.bands[i].type) > rank) {
                position = int(i);
                break;
            }
        }
    }
    edit(QStringLiteral("添加带区"), -1, [&] {
        ReportBand band;
        band.type = type;
        band.name = m_layout.unusedName(ReportTemplate::bandTypeName(type));
        // Child bands start at 6 mm, all others at 20 mm.
        band.height = type == ReportBand::Type::Child ? 6 : 20;
        if (type == ReportBand::Type::MasterData)
            band.dataSet = QStringLiteral("S");
        else if (type == ReportBand::Type::DetailData)
            band.dataSet = QStringLiteral("w");
        m_layout.bands.insert(m_layout.bands.begin() + position, band);
    });
    // position is the index of the band just inserted.
    m_ui->Canvas_Page->setSelection({position, -1});
}

void ReportDesigner::Tree_FieldsDoubleClick()
{
    QTreeWidgetItem *chosen = m_ui->Tree_Fields->currentItem();
    // Top-level nodes (data sets and the variable group) are headings and insert nothing.
    if (!chosen || !chosen->parent())
        return;
    const QString parent = chosen->parent()->text(0);
    // Variables in square brackets are inserted as they stand; a field gets its expression from
    // ParsedText::fieldExpression with its data set.
    const QString expression = chosen->text(0).startsWith(QLatin1Char('['))
                                   ? chosen->text(0)
                                   : ParsedText::fieldExpression(parent, chosen->text(0));
    const ReportItem *item = m_ui->Canvas_Page->selectedItem();
    if (item && item->kind == ReportItem::Kind::Text) {
        // Inserting into the editor emits textChanged, which records the change through the TextId
        // handler.
        m_ui->Edit_Text->insertPlainText(expression);
        m_ui->Edit_Text->setFocus();
        return;
    }
    ReportItem text;
    text.geometry = QRectF(2, 2, 40, 5);
    text.text = expression;
    addItem(text);
}

// Shows the object, band or page panel, in that order of precedence. m_refreshing holds for the
// whole fill so the setters trigger no edits.
void ReportDesigner::refreshProperties()
{
    m_refreshing = true;
    const DesignCanvas::Selection selection = m_ui->Canvas_Page->selection();
    const ReportItem *item = m_ui->Canvas_Page->selectedItem();
    const ReportBand *band = m_ui->Canvas_Page->selectedBand();
    if (item) {
        m_ui->Stack_Properties->setCurrentWidget(m_ui->Page_ItemProps);
        const bool text = item->kind == ReportItem::Kind::Text;
        m_ui->Group_Text->setEnabled(text);
        // Setting the text only when it differs keeps the editor's cursor in place while the user
        // types. setPlainText would reset it.
        if (m_ui->Edit_Text->toPlainText() != item->text)
            m_ui->Edit_Text->setPlainText(item->text);
        m_ui->Edit_Left->setValue(item->geometry.left());
        m_ui->Edit_Top->setValue(item->geometry.top());
        m_ui->Edit_Width->setValue(item->geometry.width());
        m_ui->Edit_Height->setValue(item->geometry.height());
        // Frames apply to text and pictures; lines and rectangles show the boxes disabled.
        const bool framed = text || item->kind == ReportItem::Kind::Picture;
        for (auto [box, side] : {std::pair{m_ui->Check_FrameLeft, FrameLeft}, std::pair{m_ui->Check_FrameTop, FrameTop},
                                 std::pair{m_ui->Check_FrameRight, FrameRight}, std::pair{m_ui->Check_FrameBottom, FrameBottom}}) {
            box->setChecked(item->frame & side);
            box->setEnabled(framed);
        }
        for (QWidget *control : std::initializer_list<QWidget *>{m_ui->Combo_Font, m_ui->Spin_FontSize, m_ui->Check_Bold,
                                                                 m_ui->Combo_Align, m_ui->Combo_VAlign, m_ui->Check_WordWrap})
            control->setEnabled(text);
        m_ui->Combo_Font->setCurrentText(item->fontFamily);
        m_ui->Spin_FontSize->setValue(item->fontSize);
        m_ui->Check_Bold->setChecked(item->bold);
        m_ui->Combo_Align->setCurrentIndex(int(item->hAlign));
        m_ui->Combo_VAlign->setCurrentIndex(int(item->vAlign));
        m_ui->Check_WordWrap->setChecked(item->wordWrap);
        m_ui->Edit_LineWidth->setValue(item->lineWidth);
        m_ui->Label_Status->setText(QStringLiteral("%1 / %2").arg(m_layout.bands[size_t(selection.band)].name, item->name));
    } else if (band) {
        m_ui->Stack_Properties->setCurrentWidget(m_ui->Page_BandProps);
        m_ui->Label_BandType->setText(ReportTemplate::bandTypeCaption(band->type) + QStringLiteral(" (") + band->name + QLatin1Char(')'));
        m_ui->Edit_BandHeight->setValue(band->height);
        m_ui->Combo_BandDataSet->setEnabled(band->isDataBand());
        m_ui->Combo_BandDataSet->setCurrentText(band->dataSet);
    } else {
        m_ui->Stack_Properties->setCurrentWidget(m_ui->Page_PageProps);
        const ReportPage &page = m_layout.page;
        // Sides are sorted so a landscape page still matches: 297 × 210 matches A4. A tolerance of
        // 0.5 mm lets 216 match Letter's 215.9. With no match, the index is the number of papers,
        // which selects the custom entry after them.
        const double shortSide = qMin(page.width, page.height);
        const double longSide = qMax(page.width, page.height);
        int paper = int(std::size(papers));
        for (int i = 0; i < int(std::size(papers)); ++i) {
            if (qAbs(papers[i].width - shortSide) < 0.5 && qAbs(papers[i].height - longSide) < 0.5)
                paper = i;
        }
        m_ui->Combo_Paper->setCurrentIndex(paper);
        m_ui->Edit_PaperWidth->setValue(page.width);
        m_ui->Edit_PaperHeight->setValue(page.height);
        m_ui->Combo_Orientation->setCurrentIndex(page.isLandscape() ? 1 : 0);
        m_ui->Edit_MarginLeft->setValue(page.leftMargin);
        m_ui->Edit_MarginTop->setValue(page.topMargin);
        m_ui->Edit_MarginRight->setValue(page.rightMargin);
        m_ui->Edit_MarginBottom->setValue(page.bottomMargin);
    }
    // Both buttons act on the selected band, so both need one.
    m_ui->Btn_Delete->setEnabled(selection.band >= 0);
    m_ui->Btn_DeleteBand->setEnabled(selection.band >= 0);
    m_refreshing = false;
}

void ReportDesigner::connectProperties()
{
    // Makes a slot that edits the selected object, or does nothing when none is selected. The
    // captured pointer stays valid because beginEdit copies m_layout without changing it.
    const auto onItem = [this](int id, std::function<void(ReportItem &)> change) {
        return [this, id, change] {
            if (ReportItem *item = m_ui->Canvas_Page->selectedItem())
                edit(QStringLiteral("修改属性"), id, [&] { change(*item); });
        };
    };
    // The setter is a QRectF member function pointer. moveLeft and moveTop keep the size: left 2
    // and width 30 moved to left 5 gives a right edge of 35.
    const auto geometry = [this, onItem](QDoubleSpinBox *box, int id, void (QRectF::*set)(qreal)) {
        // Left and top move the box; width and height size it.
        connect(box, &QDoubleSpinBox::valueChanged, this,
                onItem(id, [box, set](ReportItem &item) { (item.geometry.*set)(box->value()); }));
    };
    connect(m_ui->Edit_Text, &QPlainTextEdit::textChanged, this,
            onItem(TextId, [this](ReportItem &item) { item.text = m_ui->Edit_Text->toPlainText(); }));
    geometry(m_ui->Edit_Left, LeftId, &QRectF::moveLeft);
    geometry(m_ui->Edit_Top, TopId, &QRectF::moveTop);
    geometry(m_ui->Edit_Width, WidthId, &QRectF::setWidth);
    geometry(m_ui->Edit_Height, HeightId, &QRectF::setHeight);
    for (auto [box, side] : {std::pair{m_ui->Check_FrameLeft, FrameLeft}, std::pair{m_ui->Check_FrameTop, FrameTop},
                             std::pair{m_ui->Check_FrameRight, FrameRight}, std::pair{m_ui->Check_FrameBottom, FrameBottom}}) {
        connect(box, &QCheckBox::toggled, this, onItem(FrameId, [box = box, side = side](ReportItem &item) {
            // Sets or clears only this side's bit and leaves the other frame sides as they were.
            item.frame = box->isChecked() ? item.frame | side : item.frame & ~side;
        }));
    }
    connect(m_ui->Combo_Font, &QComboBox::currentTextChanged, this,
            onItem(FontId, [this](ReportItem &item) { item.fontFamily = m_ui->Combo_Font->currentText(); }));
    connect(m_ui->Spin_FontSize, &QSpinBox::valueChanged, this,
            onItem(FontSizeId, [this](ReportItem &item) { item.fontSize = m_ui->Spin_FontSize->value(); }));
    connect(m_ui->Check_Bold, &QCheckBox::toggled, this,
            onItem(BoldId, [this](ReportItem &item) { item.bold = m_ui->Check_Bold->isChecked(); }));
    connect(m_ui->Combo_Align, &QComboBox::currentIndexChanged, this, onItem(AlignId, [this](ReportItem &item) {
        item.hAlign = ReportItem::HAlign(m_ui->Combo_Align->currentIndex());
    }));
    connect(m_ui->Combo_VAlign, &QComboBox::currentIndexChanged, this, onItem(VAlignId, [this](ReportItem &item) {
        item.vAlign = ReportItem::VAlign(m_ui->Combo_VAlign->currentIndex());
    }));
    connect(m_ui->Check_WordWrap, &QCheckBox::toggled, this,
            onItem(WrapId, [this](ReportItem &item) { item.wordWrap = m_ui->Check_WordWrap->isChecked(); }));
    connect(m_ui->Edit_LineWidth, &QDoubleSpinBox::valueChanged, this,
            onItem(LineWidthId, [this](ReportItem &item) { item.lineWidth = m_ui->Edit_LineWidth->value(); }));

    const auto onBand = [this](int id, std::function<void(ReportBand &)> change) {
        return [this, id, change] {
            if (ReportBand *band = m_ui->Canvas_Page->selectedBand())
                edit(QStringLiteral("修改带区"), id, [&] { change(*band); });
        };
    };
    connect(m_ui->Edit_BandHeight, &QDoubleSpinBox::valueChanged, this,
            onBand(BandHeightId, [this](ReportBand &band) { band.height = qMax(1.0, m_ui->Edit_BandHeight->value()); }));
    connect(m_ui->Combo_BandDataSet, &QComboBox::currentTextChanged, this,
            onBand(DataSetId, [this](ReportBand &band) { band.dataSet = m_ui->Combo_BandDataSet->currentText().trimmed(); }));

    // The panel is refilled after each page change, so the paper name, the sizes and the
    // orientation stay consistent. For example, switching to landscape swaps the width and height
    // boxes.
    const auto onPage = [this](int id, std::function<void(ReportPage &)> change) {
        return [this, id, change] {
            edit(QStringLiteral("页面设置"), id, [&] { change(m_layout.page); });
            refreshProperties();
        };
    };
    // The custom entry (index past the papers) leaves the page as it is. A named paper keeps the
    // current orientation: choosing A5 while landscape gives 210 × 148.
    connect(m_ui->Combo_Paper, &QComboBox::activated, this, onPage(PaperId, [this](ReportPage &page) {
        const int index = m_ui->Combo_Paper->currentIndex();
        if (index >= int(std::size(papers)))
            return;
        const bool landscape = page.isLandscape();
        page.width = papers[index].width;
        page.height = papers[index].height;
        page.setLandscape(landscape);
    }));
    connect(m_ui->Combo_Orientation, &QComboBox::activated, this, onPage(PaperId, [this](ReportPage &page) {
        page.setLandscape(m_ui->Combo_Orientation->currentIndex() == 1);
    }));
    connect(m_ui->Edit_PaperWidth, &QDoubleSpinBox::valueChanged, this,
            onPage(PaperId, [this](ReportPage &page) { page.width = qMax(10.0, m_ui->Edit_PaperWidth->value()); }));
    connect(m_ui->Edit_PaperHeight, &QDoubleSpinBox::valueChanged, this,
            onPage(PaperId, [this](ReportPage &page) { page.height = qMax(10.0, m_ui->Edit_PaperHeight->value()); }));
    // Each box is paired with a ReportPage member pointer, so one handler serves all four margins.
    for (auto [box, margin] : {std::pair{m_ui->Edit_MarginLeft, &ReportPage::leftMargin}, std::pair{m_ui->Edit_MarginTop, &ReportPage::topMargin},
                               std::pair{m_ui->Edit_MarginRight, &ReportPage::rightMargin},
                               std::pair{m_ui->Edit_MarginBottom, &ReportPage::bottomMargin}}) {
        connect(box, &QDoubleSpinBox::valueChanged, this,
                onPage(MarginId, [box = box, margin = margin](ReportPage &page) { page.*margin = box->value(); }));
    }
}

// Proposes the current template path, or Reports/<name>.xml under the program folder. That folder
// is created first so the dialog can open in it. Returns empty on cancel.
QString ReportDesigner::askFileName()
{
    const QString proposed = m_report.templatePath().isEmpty()
                                 ? QDir(m_data.programDir()).filePath(QStringLiteral("Reports/") + m_report.name() + QStringLiteral(".xml"))
                                 : m_report.templatePath();
    QDir().mkpath(QFileInfo(proposed).absolutePath());
    QFileDialog dialog(this, QStringLiteral("保存报表模板"), proposed, QStringLiteral("报表模板 (*.xml)"));
    dialog.setObjectName(QStringLiteral("Dialog_SaveTemplate"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// A template file outside the program's Reports folder is written under the same file name into
// the folder from ProgramFiles::ownFolder. If that folder cannot be had, the error is shown and
// nothing is saved.
bool ReportDesigner::save()
{
    QString path = m_report.fileName();
    QString error;
    // A template as delivered is changed in the program folder, never where it was installed.
    const QString ownReports = QDir(m_data.programDir()).filePath(QStringLiteral("Reports"));
    if (!path.isEmpty() && QFileInfo(path).absoluteDir() != QDir(ownReports)) {
        const QString folder = ProgramFiles::ownFolder(m_data.programDir(), QStringLiteral("Reports"), &error);
        path = folder.isEmpty() ? QString() : QDir(folder).filePath(QFileInfo(path).fileName());
        if (path.isEmpty()) {
            MessageBoxes::box(QStringLiteral("无法保存报表模板: %1").arg(error), Caption, QMessageBox::Warning);
            return false;
        }
    }
    if (path.isEmpty())
        path = askFileName();
    if (path.isEmpty())
        return false;
    // The report's previous template is kept so a failed write leaves the Report as it was.
    const ReportTemplate saved = m_report.layout();
    m_report.setLayout(m_layout);
    if (!m_report.saveToFile(path, &error)) {
        m_report.setLayout(saved);
        MessageBoxes::box(QStringLiteral("无法保存报表模板 %1: %2").arg(QDir::toNativeSeparators(path), error), Caption,
                          QMessageBox::Warning);
        return false;
    }
    // Marks the current undo index as saved, so isModified turns false and the close prompt is
    // skipped.
    m_undo->setClean();
    showTitle();
    m_ui->Label_Status->setText(QStringLiteral("已保存到 %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void ReportDesigner::Btn_SaveClick()
{
    save();
}

void ReportDesigner::Btn_PreviewClick()
{
    // Previews the working copy, including unsaved changes.
    ReportPreview preview(m_data, m_layout, m_report.displayName(), this);
    if (preview.prepare())
        preview.exec();
}

// QDialog routes Escape and the window's close button here, and Btn_Close is connected too.
// Cancel, or a save that fails, keeps the dialog open.
void ReportDesigner::reject()
{
    if (isModified()) {
        const auto answer = MessageBoxes::box(QStringLiteral("报表模板已修改, 是否保存?"), Caption, QMessageBox::Question,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
            return;
    }
    QDialog::reject();
}
