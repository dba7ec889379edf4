/*
 * Four buttons move a GridModel's current row to the first, previous, next or last row. Every move
 * goes through moveTo(), which ignores targets outside the rows or equal to the current one, asks
 * the move guard, sets the row and emits moved(). The buttons follow the model's current row and
 * row count, refreshed whenever the model reports a new current row or finished loading.
 */
#include "RecordNavigator.h"

#include "GridModel.h"

#include <QHBoxLayout>
#include <QPushButton>

RecordNavigator::RecordNavigator(QWidget *parent)
    : QWidget(parent),
      m_first(new QPushButton(QStringLiteral("第一条"), this)),
      m_prior(new QPushButton(QStringLiteral("前一条"), this)),
      m_next(new QPushButton(QStringLiteral("后一条"), this)),
      m_last(new QPushButton(QStringLiteral("末一条"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<QPushButton *, const char *> buttons[] = {
        {m_first, "Nav_First"}, {m_prior, "Nav_Prior"}, {m_next, "Nav_Next"}, {m_last, "Nav_Last"}};
    for (const auto &[button, name] : buttons) {
        button->setObjectName(QString::fromLatin1(name));
        // Without auto-default or focus, no button becomes the default pressed by Enter, and
        // keyboard focus stays in the editor.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    connect(m_first, &QPushButton::clicked, this, &RecordNavigator::first);
    connect(m_prior, &QPushButton::clicked, this, &RecordNavigator::prior);
    connect(m_next, &QPushButton::clicked, this, &RecordNavigator::next);
    connect(m_last, &QPushButton::clicked, this, &RecordNavigator::last);
    updateButtons();
}

void RecordNavigator::setModel(GridModel *model)
{
    // Every connection from the old model to this widget is dropped, so its signals no longer
    // update the buttons.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        connect(model, &GridModel::currentRowChanged, this, &RecordNavigator::updateButtons);
        connect(model, &GridModel::loadingFinished, this, &RecordNavigator::updateButtons);
    }
    updateButtons();
}

void RecordNavigator::first() { moveTo(0); }
void RecordNavigator::prior() { if (m_model) moveTo(m_model->currentRow() - 1); }
void RecordNavigator::next() { if (m_model) moveTo(m_model->currentRow() + 1); }
void RecordNavigator::last()
{
    if (!m_model)
        return;
    // rowCount() is read after fetchAll(), so the target is the last row the model holds once that
    // call returns.
    m_model->fetchAll();
    moveTo(m_model->rowCount() - 1);
}

void RecordNavigator::moveTo(int row)
{
    // A rejected target never reaches the guard: prior() on row 0 asks for row -1 and returns
    // here.
    if (!m_model || row < 0 || row >= m_model->rowCount() || row == m_model->currentRow())
        return;
    if (m_guard && !m_guard())
        return;
    m_model->setCurrentRow(row);
    emit moved();
}

void RecordNavigator::updateButtons()
{
    const int row = m_model ? m_model->currentRow() : -1;
    const int rows = m_model ? m_model->rowCount() : 0;
    m_first->setEnabled(row > 0);
    m_prior->setEnabled(row > 0);
    // row is -1 with no model, disabling all four; with 5 rows, row 4 disables next and last, and
    // row 0 disables first and prior.
    m_next->setEnabled(row >= 0 && row < rows - 1);
    m_last->setEnabled(row >= 0 && row < rows - 1);
}
