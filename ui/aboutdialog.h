#pragma once

// The About box: the program's name, version, copyright and credits, and a
// few words about it. Created on demand; frees itself when closed.

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Varnolt {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* Parent = nullptr);

    QPushButton* btnOk;
    QPlainTextEdit* Memo1;
    QFrame* Panel1;
    QLabel* Image2;
    QLabel* lblAppName;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QLabel* lblCredit1;
    QLabel* lblCredit2;

    static QString descriptionText();

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormCreate();
};

extern QPointer<AboutDialog> frmAboutReg;

} // namespace Varnolt
