/*
 * Keeps the cell cursor of a table and the current record of a dataset in step, in both
 * directions. A move of the dataset, or a model reset, goes to followDataset, which places the
 * cursor. A pick by the user arrives in currentChanged, which moves the dataset and reports a
 * change of column. The following_ flag marks the grid's own cursor moves, so that they are not
 * taken for the user's. setPixModel has to come before setCurrentColumn moves the cursor, as that
 * needs the model.
 */
#include "viewer/CatalogueGrid.h"

#include "core/GuardedConnect.h"
#include "viewer/PixTableModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace fotarium {

CatalogueGrid::CatalogueGrid(QWidget* parent) : QTableView(parent)
{
    // The row height is set before the rows come: set after, it is set
    // again on each of a million rows.
    QHeaderView* indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(fontMetrics().height() + 4);
    indicator->setMinimumWidth(12);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    indicator->setSectionsClickable(false);
}

void CatalogueGrid::setPixModel(PixTableModel* model)
{
    model_ = model;
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    // A title click sorts; it must neither select the column nor move the cell cursor.
    disconnect(titles, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(titles, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    // sectionClicked does not tell which mouse button was used, so eventFilter notes it at the
    // press, which comes before the click is reported.
    titles->viewport()->installEventFilter(this);
    connectGuarded(titles, &QHeaderView::sectionClicked, this, [this](int section) {
        if (titleButton_ == Qt::LeftButton)
            emit titleClick(section);
    });

    connectGuarded(model_, &PixTableModel::currentRowChanged, this, &CatalogueGrid::followDataset);
    // The view's own reset handling, connected earlier by setModel, drops the current index; this
    // puts the cursor back on the dataset's record.
    connectGuarded(model_, &QAbstractItemModel::modelReset, this,
                   [this] { followDataset(model_->dataset().currentRow()); });
    followDataset(model_->dataset().currentRow());
}

bool CatalogueGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress)
        titleButton_ = static_cast<QMouseEvent*>(event)->button();
    return QTableView::eventFilter(watched, event);
}

void CatalogueGrid::followDataset(int row)
{
    // With no current record, or a row the model does not have, the cursor stays where it is.
    if (row < 0 || row >= model_->rowCount())
        return;
    following_ = true;
    const QModelIndex target = model_->index(row, currentColumn_);
    if (currentIndex() != target) {
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    }
    scrollTo(target);
    following_ = false;
    viewport()->update();
}

void CatalogueGrid::setCurrentColumn(int column)
{
    if (column == currentColumn_)
        return;
    // Going from column 2 to 5 emits colExit(2) while currentColumn_ is still 2, and colEnter(5)
    // once it is 5. Without a current record only the number changes; followDataset uses it when a
    // row comes.
    emit colExit(currentColumn_);
    currentColumn_ = column;
    const int row = model_->dataset().currentRow();
    if (row >= 0) {
        following_ = true;
        selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
        following_ = false;
    }
    emit colEnter(currentColumn_);
}

void CatalogueGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update();
    // The dataset's record stays authoritative while rows change: it tells
    // the grid where to go once they have.
    if (following_ || model_->reshaping() || !current.isValid())
        return;
    // The record moves first, the column second.
    if (current.row() != model_->dataset().currentRow())
        model_->dataset().moveTo(current.row());
    // A move within the same column, such as Down, emits no column events.
    if (current.column() != currentColumn_) {
        emit colExit(currentColumn_);
        currentColumn_ = current.column();
        emit colEnter(currentColumn_);
    }
}

// The right button only opens the popup menu, which acts on the record and the
// cell that are current: its presses, moves, releases and double clicks move neither.
bool CatalogueGrid::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A move event has no button() of its own, so the held buttons count: a drag with the
        // right button alone is swallowed, one with left and right together passes.
        if (mouse->button() == Qt::RightButton
            || (mouse->button() == Qt::NoButton && mouse->buttons() == Qt::RightButton)) {
            event->accept();
            return true;
        }
        break;
    }
    // ContextMenu is a separate event type and passes here, so the popup menu can still open.
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

void CatalogueGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // The space beyond the last row or column has no index, so a double click there emits nothing.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit dblClick();
}

void CatalogueGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, so that bit is masked out first; Shift+Enter
    // and Ctrl+Enter go to the base class.
    if (enter && (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier) {
        event->accept();
        if (currentIndex().isValid())
            emit dblClick();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace fotarium
