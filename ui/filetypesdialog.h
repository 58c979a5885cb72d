// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The editor of the user's own file types: their list (description, masks,
// and a note: why an entry cannot be saved, or that it only lists), Add and
// Delete, and the fields that change the highlighted entry as they are
// typed in. OK writes them to the settings file, and stays disabled while
// any entry cannot be saved; Cancel writes nothing. The rules are the
// core's (OwnFileTypes); the dialog shows them.

#include "search/catalogue.h"
#include "settings/ownfiletypes.h"
#include "settings/settings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Varnolt {

class FileTypesDialog : public QDialog {
    Q_OBJECT
public:
    // Edits the own file types of settingsFile; selected (of type
    // selectedType) is the catalogue entry the main window shows, for
    // saved(). The dialog releases itself when it closes.
    FileTypesDialog(const QString& settingsFile, int selected, const FileType& selectedType,
                    QWidget* parent = nullptr);

    // The note of an entry whose masks match every name.
    static QString searchOnlyText();

signals:
    // The types were written; select is the catalogue entry to show now.
    void saved(int select);

public slots:
    void addType();
    // Deletes the highlighted entry (the Delete button, or the Delete key in
    // the list).
    void deleteType();
    // Writes the types and closes; a write the system refuses is reported
    // and the dialog stays open.
    void accept() override;

private:
    int currentRow() const;
    // The highlighted entry in the fields.
    void showCurrent();
    // The fields' text into the highlighted entry.
    void takeFields();
    // One row of the list as the entry is now.
    void showRow(int row);
    void updateCommands();

    Settings m_settings;
    OwnFileTypes m_types;
    int m_selected;
    FileType m_selectedType;

    QTreeWidget* m_list;
    QPushButton* m_addButton;
    QPushButton* m_deleteButton;
    QLineEdit* m_description;
    QLineEdit* m_masks;
    QLabel* m_problem;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};

} // namespace Varnolt
