#include "app/screens/models/editabletext.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace baylo {

namespace {

// Set while Qt's own interface for a field is made, so that the factory below steps aside for it.
bool makingQtsOwn = false;

// Qt's interface for the field (it stays in Qt's cache under its own id) with the editable-text
// interface added. Edits go through the field's `text`, as typing does; the field reports them.
class EditableTextField : public QAccessibleInterface, public QAccessibleEditableTextInterface {
public:
    EditableTextField(QObject* field, QAccessible::Id qts)
        : m_field(field)
        , m_qts(qts)
    {
    }
    ~EditableTextField() override { QAccessible::deleteAccessibleInterface(m_qts); }

    [[nodiscard]] QAccessibleInterface* qts() const { return QAccessible::accessibleInterface(m_qts); }

    [[nodiscard]] bool isValid() const override { return m_field && qts() && qts()->isValid(); }
    [[nodiscard]] QObject* object() const override { return m_field; }
    [[nodiscard]] QWindow* window() const override { return qts()->window(); }
    [[nodiscard]] QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return qts()->relations(match);
    }
    [[nodiscard]] QAccessibleInterface* focusChild() const override { return qts()->focusChild(); }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override { return qts()->childAt(x, y); }
    [[nodiscard]] QAccessibleInterface* parent() const override { return qts()->parent(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override { return qts()->child(index); }
    [[nodiscard]] int childCount() const override { return qts()->childCount(); }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        return qts()->indexOfChild(child);
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override { return qts()->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { qts()->setText(t, text); }
    [[nodiscard]] QRect rect() const override { return qts()->rect(); }
    [[nodiscard]] QAccessible::Role role() const override { return qts()->role(); }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = qts()->state();
        s.editable = !readOnly();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return qts()->interface_cast(type);
    }

    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (!m_field || readOnly())
            return;
        const QString old = m_field->property("text").toString();
        const auto size = int(old.size());
        const int start = std::clamp(std::min(startOffset, endOffset), 0, size);
        const int end = std::clamp(std::max(startOffset, endOffset), 0, size);
        m_field->setProperty("text", old.left(start) + text + old.mid(end));
        m_field->setProperty("cursorPosition", start + int(text.size()));
    }

private:
    [[nodiscard]] bool readOnly() const { return !m_field || m_field->property("readOnly").toBool(); }

    QPointer<QObject> m_field;
    QAccessible::Id m_qts;
};

QAccessibleInterface* editableTextFactory(const QString&, QObject* object)
{
    if (makingQtsOwn || !object || !object->inherits("QQuickTextInput"))
        return nullptr;
    makingQtsOwn = true;
    QAccessibleInterface* qts = QAccessible::queryAccessibleInterface(object);
    makingQtsOwn = false;
    // None for a field Qt keeps out of the tree.
    return qts ? new EditableTextField(object, QAccessible::uniqueId(qts)) : nullptr;
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(editableTextFactory);
}

} // namespace

void installEditableTextFields() { install(); }

// Before any window: an interface made without it would stay in Qt's cache for the field's life.
Q_COREAPP_STARTUP_FUNCTION(install)

} // namespace baylo
