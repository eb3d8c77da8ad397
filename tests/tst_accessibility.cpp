#include "tests/support/mainwindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QTest>

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<FrmMain> m_window;

    QAccessibleInterface *of(const char *name) const
    {
        QObject *control = m_window->findChild<QObject *>(QLatin1String(name));
        return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_window = support::showMainWindow();
        QVERIFY(m_window);
    }

    void cleanupTestCase() { support::closeMainWindow(m_window); }

    void debug()
    {
        qDebug() << "active" << QAccessible::isActive();
        QAccessibleInterface *link = of("Label6");
        QVERIFY(link);
        qDebug() << link->role() << link->text(QAccessible::Name) << link->actionInterface()->actionNames();
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
