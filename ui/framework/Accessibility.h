#pragma once

// Framework-internal: screen readers meet every framework window through the
// toolkit's accessibility tree with the role and name its CWindow gives.
// The toolkit forgets it with its application object: once per CUi.
void InstallAccessibility();
void RemoveAccessibility();

class QWidget;
// Drops the description made for `widget`; the next query makes it anew.
void ForgetAccessible(QWidget* widget);
