#include "core/Log.h"

int main()
{
    pagelift::Log::Info("pagelift", "starting");
    return 0;
}
