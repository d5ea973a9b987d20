#pragma once

#include <QRect>

class QWidget;
class Settings;

// Docking to a screen edge, in the least form the program needs: the window is placed along an
// edge of its screen (over the whole edge, or centred at its own length), and in the dock mode
// "Reserve screen space" the space is reserved on X11 with _NET_WM_STRUT_PARTIAL, so maximised
// windows keep clear of it. Sliding out of the way and transparency are not offered.
class WindowDocking {
public:
    // Placements as the settings store them: the four edges, then floating.
    static constexpr int kLeft = 0;
    static constexpr int kTop = 1;
    static constexpr int kRight = 2;
    static constexpr int kBottom = 3;
    static constexpr int kFloating = 4;

    // Reads "Allow Docking", the dock mode, "Full-sized dock" and the dock's thickness from the
    // settings at each placement, and keeps the last docked edge there. Both outlive this object.
    WindowDocking(QWidget* window, Settings& settings);

    int Placement() const { return place_; }
    bool IsFloating() const { return place_ == kFloating; }
    // Docks to an edge (remembering the floating rectangle; only when docking is allowed) or
    // floats again (giving it back, fitted to the work area with its frame). Docking again to the
    // same edge lays the dock out anew (its thickness or mode may have changed).
    void SetPlacement(int place);
    // "Toggle docking": floating to the last docked edge, docked to floating.
    void Toggle();
    // The rectangle the window takes when it floats: set at once while floating, kept for the
    // undock while docked.
    void SetFloatingRect(const QRect& rect);
    // Where an undock puts the window; invalid while it never floated here.
    QRect FloatingRect() const { return floatRect_; }

    // The rectangle of a dock at an edge of the work area (the screen without panels).
    static QRect DockRect(int place, const QRect& area, const QSize& window, int width, int height,
                          bool fullSize);

private:
    void ReserveSpace(bool reserve);
    // The work area a dock lies in. Taken when the window docks from floating and kept while it
    // stays docked: once the dock reserves its own space the desktop's work area leaves it out.
    QRect WorkArea();

    QWidget* window_;
    Settings& settings_;
    int place_ = kFloating;
    QRect floatRect_;
    QRect dockArea_;
};
