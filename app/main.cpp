#include "unit1.h"

#include <toolkit/application.h>
#include <toolkit/error.h>

int main(int argc, char **argv)
{
    Toolkit::TApplication application(argc, argv);
    try {
        Form1 = new TForm1;
        Form1->setAttribute(Qt::WA_DeleteOnClose);
        Form1->showMaximisedOnScreen();
    } catch (const Toolkit::Error &e) {
        Toolkit::showError(e.message());
        return 0;
    } catch (const std::exception &e) {
        Toolkit::showError(QString::fromLocal8Bit(e.what()));
        return 0;
    }
    application.exec();
    return 0;
}
