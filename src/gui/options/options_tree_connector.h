#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What the connector does when a selected tree node names no page.
enum class TreeNodeMissingMode {
    tnmNothing,
    tnmBlank,
    tnmMissingNodeTabsheet,
    tnmChildShow,
    tnmChildSwitch,
    tnmError,
};

// Makes a tree the page selector of a stack of pages. A page matches a node when its caption
// (windowTitle) or its object name equals the node's text exactly; the first page in order wins.
// Selecting a node shows its page, and showing a page selects its node; a busy flag keeps the two
// directions from feeding each other.
class OptionsTreeConnector : public QObject {
    Q_OBJECT

public:
    using MessageSink = std::function<void(const QString&)>;

    explicit OptionsTreeConnector(QObject* parent = nullptr);

    void SetExtTreeView(QTreeWidget* tree);
    void SetExtPageControl(QStackedWidget* pages);
    void SetNodeMissingMode(TreeNodeMissingMode mode) { nodeMissingMode_ = mode; }
    void SetAutoTweakApperance(bool on) { autoTweakApperance_ = on; }
    void SetMissingNodeTabSheet(QWidget* page) { missingNodeTabSheet_ = page; }
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    // Where the connector's error messages go (a plain message box unless replaced).
    void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }

    TreeNodeMissingMode NodeMissingMode() const { return nodeMissingMode_; }
    static QString ComponentVersion() { return QStringLiteral("1.0"); }
    bool IsBusy() const { return busy_; }

private:
    void TreeChange(QTreeWidgetItem* node);
    void PageChange();
    void ShowNodePage(QTreeWidgetItem* node);
    QWidget* PageMatching(const QString& text) const;
    // The first descendant of node, depth first, whose text matches a page.
    QTreeWidgetItem* DescendantWithPage(QTreeWidgetItem* node) const;
    bool Linked() const;

    QPointer<QTreeWidget> tree_;
    QPointer<QStackedWidget> pages_;
    QPointer<QWidget> missingNodeTabSheet_;
    TreeNodeMissingMode nodeMissingMode_ = TreeNodeMissingMode::tnmError;
    bool autoTweakApperance_ = true;
    bool busy_ = false;
    std::function<void()> onChange_;
    MessageSink messageSink_;
};
