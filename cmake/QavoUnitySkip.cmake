# Sources of the libraries that the sanitizer build compiles alone, outside
# the batches of their library (qavo_library_batches). A batch is one
# translation unit, so two files of one library that define a file-local name
# alike (a function, constant, record or namespace of an anonymous namespace,
# or a static function) clash in a batch or, worse, overload each other
# without a word. A file leaves this list once its file-local names are its
# own within its library.
set(QAVO_UNITY_SKIP
  # The entry file of libqavorexx.so, which compiles it too: in a batch of
  # the static library it would bring a second copy of its functions into
  # the shared library's link.
  rexxlib/qavorexx.cpp
  # File-local names alike those of another file of the library.
  analysis/chart/curveanalysis.cpp
  analysis/chart/curveinterpolation.cpp
  analysis/chart/curveregression.cpp
  analysis/chart/curvesmoothing.cpp
  analysis/chart/derivedcolumns.cpp
  analysis/chart/nonlinearfitdialog.cpp
  analysis/chart/nonlinearfitrun.cpp
  analysis/chart/nonlinearfittext.cpp
  analysis/chart/regressiontext.cpp
  analysis/xyerrorline.cpp
  automation/rexxhandlers.cpp
  automation/rexxmacro.cpp
  chart/3d/textconversion.cpp
  chart/dialogs/axisformat.cpp
  chart/dialogs/axisjoin.cpp
  chart/dialogs/axisminortickpage.cpp
  chart/dialogs/axisnotebook.cpp
  chart/dialogs/axisreflinepage.cpp
  chart/dialogs/axissegmentpage.cpp
  chart/dialogs/axisticklabelpage.cpp
  chart/dialogs/axistickpage.cpp
  chart/dialogs/axistitlepage.cpp
  chart/dialogs/baroptionspanel.cpp
  chart/dialogs/barpage.cpp
  chart/dialogs/curveanalysisfields.cpp
  chart/dialogs/curveareapanel.cpp
  chart/dialogs/curvefilterdialog.cpp
  chart/dialogs/curvefitpanel.cpp
  chart/dialogs/curverangedialog.cpp
  chart/dialogs/filelistdialog.cpp
  chart/dialogs/griddialog.cpp
  chart/dialogs/kindpanelflow.cpp
  chart/dialogs/legenddialog.cpp
  chart/dialogs/levelpage.cpp
  chart/dialogs/lineoptionspanel.cpp
  chart/dialogs/linepage.cpp
  chart/dialogs/linevariantapanel.cpp
  chart/dialogs/linevariantbpanel.cpp
  chart/dialogs/linksdialog.cpp
  chart/dialogs/numberforms.cpp
  chart/dialogs/numberseparators.cpp
  chart/dialogs/objectoptionspanel.cpp
  chart/dialogs/partdispatch.cpp
  chart/dialogs/pieoptionspanel.cpp
  chart/dialogs/piepage.cpp
  chart/dialogs/polaroptionspanel.cpp
  chart/dialogs/predictionpanels.cpp
  chart/dialogs/profileoptionspanel.cpp
  chart/dialogs/rotateviewdialog.cpp
  chart/dialogs/settingspage.cpp
  chart/dialogs/smoothingpanel.cpp
  chart/dialogs/special4page.cpp
  chart/dialogs/special5page.cpp
  chart/dialogs/special6page.cpp
  chart/dialogs/special7page.cpp
  chart/dialogs/specialoptionspanel.cpp
  chart/dialogs/spectrumoptions.cpp
  chart/dialogs/surfacegridpage.cpp
  chart/dialogs/surfacenotebook.cpp
  chart/dialogs/tablechartpage.cpp
  chart/dialogs/templateoptionspanel.cpp
  chart/dialogs/titledialog.cpp
  chart/dialogs/twosamplepanel.cpp
  chart/dialogs/valuelabeldialog.cpp
  chart/dialogs/viewnumbersdialog.cpp
  chart/dialogs/viewpreview.cpp
  chart/dialogs/wholechartchange.cpp
  io/graphics/copytoolform.cpp
  io/graphics/dxfimport.cpp
  io/graphics/exportdialog.cpp
  io/graphics/exportformats.cpp
  io/graphics/mettexts.cpp
  io/graphics/shapepanel.cpp
  io/graphics/tiffimport.cpp
  io/graphics/wmfimport.cpp
  io/table/fixedcolumntext.cpp
  io/table/oldexcel.cpp
  io/table/textlines.cpp
  shell/exchangeoptions.cpp
  shell/fileopening.cpp
  shell/libraries/graphicslibrarymenu.cpp
  shell/libraries/graphicslibrarywindow.cpp
  shell/libraries/symbolwindow.cpp
  shell/preferencesdialog.cpp
  tools/dump/chartroutine.cpp
)
