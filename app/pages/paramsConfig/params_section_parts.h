#pragma once
// Pieces the parameter page's sections are made of, drawn with the shared theme.
#include "common/view/theme/theme.h"
#include "common/view/widget/tap_area.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QStringList>
#include <functional>
#include <memory>

class TextEditingController;
class ViewModelBase;

namespace ParamsParts {

// Runs `update` whenever `vm` notifies one of `ids`, for as long as `owner` lives.
// The control is changed in place: a drag or a typed text in it goes on undisturbed.
void follow(const std::shared_ptr<ViewModelBase>& vm, const QStringList& ids, QObject* owner,
            std::function<void()> update);

// Shows `widget` while `shown()` holds, checked now and whenever `vm` notifies one of `ids`.
void showWhile(const std::shared_ptr<ViewModelBase>& vm, const QStringList& ids, QWidget* widget,
               std::function<bool()> shown);

// A row (or column) layout on `owner` without margins.
QHBoxLayout* rowLayout(QWidget* owner, int spacing);
QVBoxLayout* columnLayout(QWidget* owner, int spacing);

// The rounded panel a section's rows sit in, with its column of rows.
Panel* panel(const QString& objectName, QVBoxLayout** rows);
// A label at the left and `control` at the right end of one line.
QWidget* row(const QString& objectName, QWidget* label, QWidget* control);
// A row of a label and an on/off switch that follows `ids`: `shown` tells its state,
// a click hands the wanted state to `onToggle`.
QWidget* switchRow(const std::shared_ptr<ViewModelBase>& vm, const QString& objectName, QWidget* label,
                   const QStringList& ids, std::function<bool()> shown, std::function<void(bool)> onToggle);

// A text field that edits `text` and follows it when it changes from elsewhere.
QLineEdit* field(const QString& objectName, TextEditingController& text, const QString& hint, bool masked,
                 int maxLength = 0);

// A drop-down picker over `items()` that shows entry `index()` (an empty text when
// there is none) and is drawn again when `vm` notifies `id`. A choice hands on the
// position of the first entry with the chosen text, also when it is the current one.
QWidget* picker(const std::shared_ptr<ViewModelBase>& vm, const QString& id, const QString& objectName,
                std::function<QStringList()> items, std::function<int()> index, std::function<void(int)> onChosen);
// The text a picker shows for `index` in `items`: "" for a position outside the list.
QString pickerLabel(const QStringList& items, int index);

// A slider whose thumb follows `id` (`shown` reads the value) and that hands every
// value the user sets to `onMoved` and the end of each gesture to `onReleased`.
ValueSlider* slider(const std::shared_ptr<ViewModelBase>& vm, const QString& objectName, Qt::Orientation orientation,
                    int minimum, int maximum, bool marks, const QString& id, std::function<int()> shown,
                    std::function<void(int)> onMoved, std::function<void(int)> onReleased = {});

// Lays its items out side by side, all of one width and each at least as wide as
// `minimumWidth` and as every item's own minimum, starting a further line when the
// width runs out.
class WrapLayout : public QLayout {
public:
    WrapLayout(int minimumWidth, int spacing, QWidget* parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    // Items on one line at `width`.
    int columnsFor(int width) const;

private:
    int arrange(const QRect& rect, bool apply) const;
    int cellMinimum() const;

    QList<QLayoutItem*> _items;
    int _minimumWidth;
    int _spacing;
};

}  // namespace ParamsParts
