#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace platform {

// Keeps where a main window stands, how large it is and whether it is maximised, for each user: the
// window is put back there as it is made, and its place is stored each time it is closed. A stored place
// that lies off every screen (a screen since taken away) is ignored, and the window opens where it would
// without one.
class WindowPlaceKeeper : public QObject
{
    Q_OBJECT
public:
    // placeFile: a settings file of the user's; by default placeFileOfThisProgram().
    explicit WindowPlaceKeeper(QWidget* window, QString placeFile = placeFileOfThisProgram());

    // window.ini in the program's folder of the user's configuration, as the desktop's conventions place
    // it: $XDG_CONFIG_HOME/<program>, ~/.config/<program> when that is not set.
    static QString placeFileOfThisProgram();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();
    void store() const;

    QWidget* m_window;
    const QString m_placeFile;
    QRect m_normalPlace; // the last place while neither maximised nor minimised
};

// Whether a window at place can be taken hold of on one of the screens: a piece of it at least
// 64 by 32 pixels (the whole window when it is smaller) lies on a screen's available area.
bool reachableOnSomeScreen(const QRect& place);

} // namespace platform
