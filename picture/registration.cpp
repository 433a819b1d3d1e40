// YVKPicturePlugin: what it adds to the language, in registration order.
#include "../frame/entry.h"
#include "../frame/services.h"
#include "adjust.h"
#include "blend.h"
#include "convolution.h"
#include "geometry.h"
#include "lut3d.h"
#include "matrix.h"
#include "matrix3d.h"
#include "memoryblock.h"
#include "minmax.h"
#include "palette.h"
#include "ppic.h"
#include "screen.h"
#include "sepia.h"
#include "statistics.h"

namespace {

// ---- graphics extension ----
MethodEntry gGraphicsMethods[] = {
    // screen capture and desktop
    {FN(PaintDesktopYVK), 0, "PaintDesktopYVK", kRecordFlags},
};

// ---- Picture extension ----
MethodEntry gPictureMethods[] = {
    // screen capture and desktop
    {FN(MakeHBITMAPYVK), 0, "MakeHBITMAPYVK as integer", kRecordFlags},
    // palettes
    {FN(PicturePaletteYVK), FN(SetPicturePaletteYVK), "PaletteYVK as PaletteYVK", kRecordFlags},
    // geometric transforms
    {FN(Rotate90YVK), 0, "Rotate90YVK as picture", kRecordFlags},
    {FN(Rotate180YVK), 0, "Rotate180YVK as picture", kRecordFlags},
    {FN(Rotate270YVK), 0, "Rotate270YVK as picture", kRecordFlags},
    {FN(RotateYVK), 0, "RotateYVK(angle as double,background as color) as picture", kRecordFlags},
    {FN(HMirrorYVK), 0, "HMirrorYVK as picture", kRecordFlags},
    {FN(VMirrorYVK), 0, "VMirrorYVK as picture", kRecordFlags},
    {FN(CloneYVK), 0, "CloneYVK as picture", kRecordFlags},
    {FN(BitmapYVK), 0, "BitmapYVK as picture", kRecordFlags},
    {FN(ScaleYVK), 0, "ScaleYVK(width as integer, height as integer, AntiAlias as boolean) as picture", kRecordFlags},
    // memory block conversions
    {FN(CopyRGBtoMemoryblockYVK), 0, "CopyRGBtoMemoryblockYVK(destination as memoryblock, offset as integer) as boolean",
     kRecordFlags},
    {FN(CopyARGBtoMemoryblockYVK), 0,
     "CopyARGBtoMemoryblockYVK(destination as memoryblock, offset as integer, LittleEndian as boolean, AlphaValue as integer) as boolean",
     kRecordFlags},
    {FN(CopyRtoMemoryblockYVK), 0,
     "CopyRtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean",
     kRecordFlags},
    {FN(CopyGtoMemoryblockYVK), 0,
     "CopyGtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean",
     kRecordFlags},
    {FN(CopyBtoMemoryblockYVK), 0,
     "CopyBtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean",
     kRecordFlags},
    // picture strings and native handles
    {FN(HasMaskYVK), 0, "HasMaskYVK as boolean", kRecordFlags},
    {FN(DataTypeYVK), 0, "DataTypeYVK as integer", kRecordFlags},
    {FN(DataHandleYVK), 0, "DataHandleYVK as integer", kRecordFlags},
    {FN(PicHandleYVK), 0, "PicHandleYVK as picture", kRecordFlags},
    {FN(PicHandleDataYVK), 0, "PicHandleDataYVK as string", kRecordFlags},
    // colour adjustments
    {FN(ChangeCustomYVK), 0, "ChangeCustomYVK(a as double, b as double) as picture", kRecordFlags},
    {FN(ChangeContrastYVK), 0, "ChangeContrastYVK(x as double) as picture", kRecordFlags},
    {FN(ChangeContrastChannelsYVK), 0, "ChangeContrastYVK(xr as double, xg as double, xb as double) as picture",
     kRecordFlags},
    {FN(ChangeBrightnessAbsoluteYVK), 0, "ChangeBrightnessAbsoluteYVK(x as double) as picture", kRecordFlags},
    {FN(ChangeBrightnessAbsoluteChannelsYVK), 0,
     "ChangeBrightnessAbsoluteYVK(r as double, g as double, b as double) as picture", kRecordFlags},
    {FN(ChangeBrightnessLinearYVK), 0, "ChangeBrightnessLinearYVK(x as double) as picture", kRecordFlags},
    {FN(ChangeBrightnessLinearChannelsYVK), 0,
     "ChangeBrightnessLinearYVK(r as double, g as double, b as double) as picture", kRecordFlags},
    {FN(InvertYVK), 0, "InvertYVK(left as integer,top as integer,width as integer,height as integer) as picture",
     kRecordFlags},
    {FN(AutoLevelYVK), 0, "AutoLevelYVK as picture", kRecordFlags},
    // colour statistics and channel operations
    {FN(CountColorYVK), 0, "CountColorYVK(col as color) as integer", kRecordFlags},
    {FN(CountColorsYVK), 0,
     "CountColorsYVK(byref red as memoryblock, byref blue as memoryblock, byref green as memoryblock, byref count as integer)",
     kRecordFlags},
    {FN(TransformColorsYVK), 0,
     "TransformColorsYVK(red as memoryblock, blue as memoryblock, green as memoryblock) as picture", kRecordFlags},
    // blending, tinting and embedded masks
    {FN(EmbeddedMaskYVK), FN(SetEmbeddedMaskYVK), "EmbeddedMaskYVK(swap as boolean) as picture", kRecordFlags},
};

// ---- global methods ----
MethodEntry gGlobalMethods[] = {
    // screen capture
    {FN(ScreenshotYVK), 0, "ScreenshotYVK as picture", kRecordFlags},
    {FN(ScreenshotRectYVK), 0,
     "ScreenshotRectYVK(left as integer, top as integer, width as integer, height as integer) as picture",
     kRecordFlags},
    {FN(ScreenshotRectScaledYVK), 0,
     "ScreenshotRectYVK(left as integer, top as integer, width as integer, height as integer, destwidth as integer, destheight as integer) as picture",
     kRecordFlags},
    {FN(ScreenshotDisplayYVK), 0, "ScreenshotDisplayYVK(index as integer) as picture", kRecordFlags},
    // palettes
    {FN(NewPaletteYVK), 0, "NewPaletteYVK(count as integer) as PaletteYVK", kRecordFlags},
    {FN(NewGrayPaletteYVK), 0, "NewGrayPaletteYVK as PaletteYVK", kRecordFlags},
    {FN(NewRedPaletteYVK), 0, "NewRedPaletteYVK as PaletteYVK", kRecordFlags},
    {FN(NewGreenPaletteYVK), 0, "NewGreenPaletteYVK as PaletteYVK", kRecordFlags},
    {FN(NewBluePaletteYVK), 0, "NewBluePaletteYVK as PaletteYVK", kRecordFlags},
    {FN(NewWebPaletteYVK), 0, "NewWebPaletteYVK as PaletteYVK", kRecordFlags},
    {FN(NewWindowsPaletteYVK), 0, "NewWindowsPaletteYVK as PaletteYVK", kRecordFlags},
    {FN(NewPalmPaletteYVK), 0, "NewPalmPaletteYVK as PaletteYVK", kRecordFlags},
    {FN(NewSystemPaletteYVK), 0, "NewSystemPaletteYVK as PaletteYVK", kRecordFlags},
    // memory block conversions
    {FN(MemoryblockGrayToPictureYVK), 0,
     "MemoryblockGrayToPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer, PixelByteSize as integer) as picture",
     kRecordFlags},
    {FN(MemoryblockRGBtoPictureYVK), 0,
     "MemoryblockRGBtoPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer) as picture",
     kRecordFlags},
    {FN(MemoryblockARGBtoPictureYVK), 0,
     "MemoryblockARGBtoPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer, LittleEndian as boolean) as picture",
     kRecordFlags},
    // picture strings and native handles
    {FN(PicturetoBinaryStringYVK), 0, "PicturetoBinaryStringYVK(p as picture) as string", kRecordFlags},
    {FN(BinaryStringtoPictureYVK), 0, "BinaryStringtoPictureYVK(data as String) as Picture", kRecordFlags},
    {FN(BuildPictureWithPicHandleDataYVK), 0, "BuildPictureWithPicHandleDataYVK(data as string) as picture",
     kRecordFlags},
    {FN(BuildPictureWithGWorldHandleYVK), 0,
     "BuildPictureWithGWorldHandleYVK(handle as integer, ByPassOwernerShip as boolean) as picture", kRecordFlags},
    // colour statistics and channel operations
    {FN(CombinePicturesYVK), 0, "CombinePicturesYVK(red as picture, blue as picture, green as picture) as picture",
     kRecordFlags},
    // blending and tinting
    {FN(BlendPicturesYVK), 0,
     "BlendPicturesYVK(source as picture, sourcepercent as double, dest as picture, destpercent as double) as picture",
     kRecordFlags},
    {FN(BlendPicturesWithMaskYVK), 0,
     "BlendPicturesWithMaskYVK(source as picture, dest as picture, mask as picture) as picture", kRecordFlags},
    {FN(TintPictureYVK), 0, "TintPictureYVK(source as picture, GreyBase as color, SepiaBase as color) as picture",
     kRecordFlags},
};

// Taking the array by reference lets the compiler deduce N, so the count follows the table when
// rows are added or removed; a plain pointer would not compile. gGraphicsMethods has one row and
// gives 1.
template <size_t N>
uint32_t CountOf(MethodEntry (&)[N]) { return N; }

// Adds methods to the host's graphics class: only the name and the method table are given, and
// everything between them is 0. The declaration string leaves out the object the method is called
// on: PaintDesktopYVK is declared without parameters, while its function takes a REALgraphics. The
// compiler does not compare a string with its function, so a change to one has to be carried over
// to the other by hand.
ClassDefinition gGraphicsExtension =
    MakeClass("graphics", 0, 0, 0, 0, 0, 0, gGraphicsMethods, CountOf(gGraphicsMethods));
// Two rows fill the second function slot as well: PaletteYVK and EmbeddedMaskYVK pair a getter
// with a Set function, while the other rows leave it 0. Some declared names occur twice with
// different parameter lists. ChangeContrastYVK, for example, takes one double or three, and the
// two forms are served by ChangeContrastYVK and ChangeContrastChannelsYVK. The name in the string
// can therefore differ from that of the C++ function, and an overload needs a row of its own.
ClassDefinition gPictureExtension =
    MakeClass("Picture", 0, 0, 0, 0, 0, 0, gPictureMethods, CountOf(gPictureMethods));

}  // namespace

// Registers what the plug-in adds: seven classes, extensions of two host classes and one table of
// global methods. The method tables and the two extension records are namespace-scope objects, not
// locals, so they stay valid after this function returns, for as long as the plug-in is loaded. A
// new method needs only a row in the right table, while a new class or extension also needs a call
// here. The order of the calls is the order of registration.
void RegisterPlugin() {
  REALenterMovies();
  RegisterClassRecord(gPictureSepiaClass);
  RegisterClassRecord(gPictureConvolutionClass);
  RegisterClassRecord(gPictureLut3DClass);
  // Comes before the Picture extension and the global methods, whose declarations use PaletteYVK
  // as a type, as in NewPaletteYVK and the PaletteYVK row of Picture.
  RegisterClassRecord(gPaletteClass);
  RegisterClassRecord(gPictureMatrixClass);
  RegisterClassRecord(gPictureMatrix3DClass);
  // The two extensions go through a call of their own, because graphics and Picture are classes of
  // the host that only gain methods here.
  RegisterExtensionRecord(gGraphicsExtension);
  RegisterExtensionRecord(gPictureExtension);
  // Global methods have no object to be called on, so their strings list the picture too:
  // PicturetoBinaryStringYVK names p as picture, where HasMaskYVK in the Picture table names
  // nothing. The table is passed without a count and has no closing row, so its length has to come
  // from the array type, which a pointer would lose. ScreenshotRectYVK is declared twice, with
  // four arguments and with six, and the longer form leads to ScreenshotRectScaledYVK.
  RegisterGlobalMethods(gGlobalMethods);
  // A class record like the six at the top, but registered after both extensions and the global
  // methods.
  RegisterClassRecord(gPictureMinMaxClass);
}
