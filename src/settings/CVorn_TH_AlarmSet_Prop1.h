#pragma once

#include <QWidget>

#include "settings/AlarmLimitsPage.h"

class QLineEdit;
class QPushButton;
class QStandardItemModel;

namespace vth {

class CEditListCtrl;
class Recorder;

// Page "报警值设置": the unified limits (stored by the page's save) and the limits of
// the node the link serves, which "统一报警值" and "同步到设备" send to the node.
class CVorn_TH_AlarmSet_Prop1 : public QWidget {
    Q_OBJECT
public:
    explicit CVorn_TH_AlarmSet_Prop1(Recorder& app, QWidget* parent = nullptr);

    UnifiedLimitsTexts texts() const;
    AlarmListRow listRow() const;
    // Puts the cursor on a refused input of this page.
    void focusField(AlarmSheetField field);

private:
    void onUnify();
    void onSync();
    int checkCell(int row, int column, const QString& text);
    QLineEdit* edit(AlarmSheetField field) const;

    Recorder& m_app;
    QLineEdit* m_tempUp = nullptr;
    QLineEdit* m_tempLow = nullptr;
    QLineEdit* m_rhUp = nullptr;
    QLineEdit* m_rhLow = nullptr;
    CEditListCtrl* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
};

}  // namespace vth
