// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetypesdialog.h"

#include "accessibility.h"
#include "guard.h"
#include "messageboxes.h"
#include "widgets.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace Varnolt {

namespace {

// The order matches the header labels set in the constructor and the columns showRow fills.
enum Column { DescriptionColumn, MasksColumn, NoteColumn };

} // namespace

QString FileTypesDialog::searchOnlyText() {
    return tr("for searching only");
}

// m_settings is declared before m_types, so it is built first; m_types reads its entries from it
// in this list.
FileTypesDialog::FileTypesDialog(const QString& settingsFile, int selected,
                                 const FileType& selectedType, QWidget* parent)
    : QDialog(parent, dialogFlags()), m_settings(settingsFile),
      m_types(m_settings.readFileTypeEntries()), m_selected(selected),
      m_selectedType(selectedType) {
    // A note or a field with nothing to say is not announced.
    announceShownChildrenOnly(staticMetaObject, QAccessible::Dialog);
    setUpDialog(*this, "frmFileTypes", tr("Own File Types"));
    // Returns the widget as the type it was given, so the results keep their concrete pointer
    // types.
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = named(new QPushButton(caption, this), name);
        // Return presses the focused button; elsewhere it presses OK.
        b->setAutoDefault(true);
        return b;
    };

    m_list = named(new QTreeWidget(this), "lstFileTypes");
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({tr("Description"), tr("Masks"), tr("Note")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(tr("Own file types"));
    m_list->header()->setStretchLastSection(true);
    // Widths come from the font's average character width, so the columns scale with the font.
    m_list->setColumnWidth(DescriptionColumn, fontMetrics().averageCharWidth() * 32);
    m_list->setColumnWidth(MasksColumn, fontMetrics().averageCharWidth() * 18);
    m_list->setMinimumWidth(fontMetrics().averageCharWidth() * 80);
    auto* listLabel = named(new QLabel(tr("File &types:"), this), "lblFileTypes");
    listLabel->setBuddy(m_list);

    m_addButton = button("btnAdd", tr("&Add"));
    m_addButton->setToolTip(tr("Add a file type at the end of the list"));
    m_deleteButton = button("btnDelete", tr("&Delete"));
    m_deleteButton->setToolTip(tr("Delete the highlighted file type (the Delete key in the list)"));

    m_description = named(new QLineEdit(this), "edtDescription");
    m_description->setAccessibleName(tr("Description"));
    m_description->setToolTip(tr("What the file type box shows, such as \"Patch files (*.diff)\""));
    m_masks = named(new QLineEdit(this), "edtMasks");
    m_masks->setAccessibleName(tr("Masks"));
    m_masks->setPlaceholderText(QStringLiteral("*.diff;*.patch"));
    m_masks->setToolTip(
        tr("Shell patterns of the names to list, separated by \";\" without blanks"));
    auto* descriptionLabel = named(new QLabel(tr("D&escription:"), this), "lblDescription");
    descriptionLabel->setBuddy(m_description);
    auto* masksLabel = named(new QLabel(tr("&Masks:"), this), "lblMasks");
    masksLabel->setBuddy(m_masks);
    // Why the highlighted entry cannot be saved, or that it only lists.
    m_problem = named(new QLabel(this), "lblProblem");
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);

    m_okButton = button("btnOK", tr("OK"));
    m_okButton->setDefault(true);
    m_cancelButton = button("btnCancel", tr("&Cancel"));

    auto* commands = new QVBoxLayout;
    commands->addWidget(m_addButton);
    commands->addWidget(m_deleteButton);
    commands->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(commands);
    auto* fields = new QFormLayout;
    fields->addRow(descriptionLabel, m_description);
    fields->addRow(masksLabel, m_masks);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addLayout(listRow, 1);
    layout->addLayout(fields);
    layout->addWidget(m_problem);
    layout->addLayout(buttons);
    // Reading order: the list and its commands, the fields, then OK and
    // Cancel.
    QWidget* order[] = {m_list,  m_addButton, m_deleteButton, m_description,
                        m_masks, m_okButton,  m_cancelButton};
    // The tab order is chained pairwise; seven widgets give six calls, and i + 1 stops the last
    // pair at the end of the array.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Each handler is wrapped so that it runs inside runGuarded when its signal fires.
    const auto guarded = [this](void (FileTypesDialog::*handler)()) {
        return [this, handler] { runGuarded([&] { (this->*handler)(); }); };
    };
    connect(m_addButton, &QPushButton::clicked, this, guarded(&FileTypesDialog::addType));
    connect(m_deleteButton, &QPushButton::clicked, this, guarded(&FileTypesDialog::deleteType));
    connect(m_okButton, &QPushButton::clicked, this, guarded(&FileTypesDialog::accept));
    // Cancel is connected directly to reject and writes nothing.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The shortcut is scoped to the list, so Delete typed in the line edits still deletes
    // characters.
    auto* deleteKey = new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr,
                                    Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, guarded(&FileTypesDialog::deleteType));
    // textEdited fires only on user edits. The setText calls in showCurrent therefore never call
    // takeFields back, and never write the shown entry into itself.
    connect(m_description, &QLineEdit::textEdited, this, guarded(&FileTypesDialog::takeFields));
    connect(m_masks, &QLineEdit::textEdited, this, guarded(&FileTypesDialog::takeFields));
    connect(m_list, &QTreeWidget::currentItemChanged, this, guarded(&FileTypesDialog::showCurrent));

    // Items are created in the same order as the entries, so tree row and entry index stay the
    // same number.
    for (int row = 0; row < m_types.count(); ++row) {
        new QTreeWidgetItem(m_list);
        showRow(row);
    }
    if (m_types.count() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // It runs even when the list is empty, so the fields are cleared and disabled without a
    // current item.
    showCurrent();
    m_list->setFocus();
    centerOnScreen(*this);
}

int FileTypesDialog::currentRow() const {
    // Returns -1 when nothing is highlighted; every caller checks for a negative row before
    // touching m_types.
    return m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
}

// The caller must have created the tree item at row first, as the constructor and addType do.
void FileTypesDialog::showRow(int row) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    const FileType& type = m_types.at(row);
    const QString problem = m_types.problem(row);
    item->setText(DescriptionColumn, type.description);
    item->setText(MasksColumn, type.masks);
    // A problem takes precedence: the search-only note shows only for an entry with no problem,
    // and otherwise the cell is empty.
    item->setText(NoteColumn,
                  problem.isEmpty() && m_types.searchOnly(row) ? searchOnlyText() : problem);
    item->setIcon(NoteColumn, problem.isEmpty()
                                  ? QIcon()
                                  : style()->standardIcon(QStyle::SP_MessageBoxWarning));
    // Each cell's tooltip repeats its text, so a narrow column can still be read whole.
    for (int column : {DescriptionColumn, MasksColumn, NoteColumn})
        item->setToolTip(column, item->text(column));
}

void FileTypesDialog::showCurrent() {
    const int row = currentRow();
    // Set, not typed: textEdited stays quiet, and the entry is not touched.
    m_description->setText(row < 0 ? QString() : m_types.at(row).description);
    m_masks->setText(row < 0 ? QString() : m_types.at(row).masks);
    updateCommands();
}

void FileTypesDialog::takeFields() {
    const int row = currentRow();
    if (row < 0)
        return;
    // Both fields are stored together as the entry, then its row, the note and OK are refreshed,
    // so they follow each keystroke.
    m_types.change(row, {m_description->text(), m_masks->text()});
    showRow(row);
    updateCommands();
}

// The note is chosen in this order: the highlighted entry's problem, then its search-only note,
// then a general note when some other entry blocks saving. Otherwise it is empty.
void FileTypesDialog::updateCommands() {
    const int row = currentRow();
    m_deleteButton->setEnabled(row >= 0);
    m_description->setEnabled(row >= 0);
    m_masks->setEnabled(row >= 0);
    m_addButton->setEnabled(m_types.canAdd());
    m_okButton->setEnabled(m_types.canSave());
    QString note;
    if (row >= 0 && !m_types.problem(row).isEmpty())
        note = tr("This file type cannot be saved: %1.").arg(m_types.problem(row));
    else if (row >= 0 && m_types.searchOnly(row))
        note = tr("Its masks match every name: it lists files in the file list, but never "
                  "builds a list (for searching only).");
    else if (!m_types.canSave())
        note = tr("A file type in the list cannot be saved; change it or delete it.");
    m_problem->setText(note);
}

void FileTypesDialog::addType() {
    // Returns quietly when no entry can be added; the Add button is disabled in that case by
    // updateCommands.
    if (!m_types.canAdd())
        return;
    const int row = m_types.add();
    new QTreeWidgetItem(m_list);
    showRow(row);
    // Making it current fires currentItemChanged, so showCurrent fills the fields before the focus
    // moves there.
    m_list->setCurrentItem(m_list->topLevelItem(row));
    m_description->setFocus(Qt::OtherFocusReason);
}

void FileTypesDialog::deleteType() {
    const int row = currentRow();
    if (row < 0)
        return;
    {
        // The list and the entries change together: none is shown in
        // between.
        const QSignalBlocker quiet(m_list);
        m_types.remove(row);
        delete m_list->takeTopLevelItem(row);
    }
    // The entry after the deleted one, or the new last, so that Delete
    // again takes that one.
    if (m_types.count() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(std::min(row, m_types.count() - 1)));
    // It is called directly for the empty case, when no current item is set and no signal fires.
    showCurrent();
    // With the list empty, the fields and the Delete button are disabled, so focus moves to Add.
    if (m_types.count() == 0 && !m_addButton->hasFocus())
        m_addButton->setFocus(Qt::OtherFocusReason);
}

void FileTypesDialog::accept() {
    // OK is disabled in this state; the check also covers calls that do not come through the
    // button.
    if (!m_types.canSave())
        return;
    const QString refused = m_settings.writeFileTypes(m_types.types());
    // A non-empty result is the reason for the refusal. It is shown, and the dialog stays open
    // with the edits kept.
    if (!refused.isEmpty()) {
        messageBoxes().showError(refused);
        return;
    }
    // saved is emitted before the dialog closes, carrying the entry to show after the write.
    emit saved(m_types.selectionAfterSave(m_selected, m_selectedType));
    QDialog::accept();
}

} // namespace Varnolt
