// The bare Qt widgets program the figures hold Zarnwell against: the same
// shape (a frameless 275 x 455 window with a label and a list of 20 networks
// in three columns, a tray icon, a 500 ms timer) and nothing else.
//
//   zarnwell_qt_baseline [hide]           runs until killed
//   zarnwell_qt_baseline --repaint N      paints the window N times offscreen
//                                         and prints the median in microseconds
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    const bool hide = argc > 1 && std::strcmp(argv[1], "hide") == 0;
    const int repaints = argc > 2 && std::strcmp(argv[1], "--repaint") == 0 ? std::atoi(argv[2]) : 0;
    QApplication application(argc, argv);

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(275, 455);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Kavlo Network Adapter")));
    auto* list = new QTableWidget(20, 3);
    for (int row = 0; row < 20; ++row) {
        list->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Network %1").arg(row + 1, 2, 10, QChar('0'))));
        list->setItem(row, 1, new QTableWidgetItem(QStringLiteral("%1%").arg(100 - 3 * (row + 1))));
        list->setItem(row, 2, new QTableWidgetItem(QStringLiteral("open")));
    }
    layout->addWidget(list);

    QPixmap iconPicture(22, 22);
    iconPicture.fill(Qt::darkGreen);
    QSystemTrayIcon tray{QIcon(iconPicture)};
    tray.show();

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(500);

    if (repaints > 0) {
        window.show();
        std::vector<qint64> times;
        for (int i = 0; i < repaints; ++i) {
            QElapsedTimer elapsed;
            elapsed.start();
            window.grab();
            times.push_back(elapsed.nsecsElapsed());
        }
        std::sort(times.begin(), times.end());
        std::printf("%.1f\n", double(times[times.size() / 2]) / 1000.0);
        return 0;
    }
    if (!hide)
        window.show();
    return application.exec();
}
