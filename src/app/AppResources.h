#pragma once
/// Makes the program's compiled-in resources (the icons) available; safe to
/// call more than once.
void InitAppResources();
