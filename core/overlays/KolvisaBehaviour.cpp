/*
 * Both calls go through one LoadingOverlay, so repeated shows never stack.
 */
#include "core/overlays/KolvisaBehaviour.h"

void KolvisaBehaviour::ShowLoading() {
  _loadingTemp.Show(kLoadingLayout, object(), "Loading");
}

void KolvisaBehaviour::DestroyLoading() {
  _loadingTemp.Hide();
}
