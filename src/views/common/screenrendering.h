#pragma once

// How Qt Quick draws the screens (and the web pages' views, which are Qt Quick items too). Chosen
// once, before the application object exists.
//
// The default is Qt Quick's software renderer. The screens are flat documents of text, icons and
// rectangles, which it draws well; drawing them through OpenGL loads the system's GL driver into
// the process for nothing a user sees. With Mesa's software driver (a desk without a GPU, or Xvfb)
// that is llvmpipe and LLVM: the idle program was at 210 MiB instead of about 110. Setting
// QT_QUICK_BACKEND or QSG_RHI_BACKEND chooses as Qt documents, for a desk that wants the GPU.
//
// Main (GUI) thread.
class ScreenRendering {
public:
    // Before QApplication is made.
    static void prepareProcess();
    // Before the web engine's libraries are loaded.
    static void prepareWebEngine();
};
