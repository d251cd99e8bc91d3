// Values of the draw objects' integer modes: a texture's "drawMode" and "coordMode", a shape's "shape", a
// brush's "drawType".
#pragma once

// IFqTexture "drawMode"; any other value stretches.
enum FQ_TEXTURE_DRAWMODE {
    FQTEXTURE_STRETCH = 0,
    FQTEXTURE_NINEGRID = 1,
    FQTEXTURE_NINEGRID_HOLDTRANS = 2, // nine-grid; a "trans" set while in this mode is only remembered
    FQTEXTURE_TILE = 3,
    FQTEXTURE_CENTER = 5,
};

// IFqTexture "coordMode": the units of "texCoord" and "internalMargins".
enum FQ_TEXTURE_COORDMODE {
    FQTEXCOORD_PIXELS = 0,
    FQTEXCOORD_FRACTIONS = 1,
};

// IFqShape "shape".
enum FQ_SHAPE_KIND {
    FQSHAPE_RECTANGLE = 0,
    FQSHAPE_ROUNDRECT = 1,
};

// IFqBrush "drawType"; any other value fills solid with "clrFrom". The split types fill two parts, each
// a gradient: clrFrom to clrMiddle, then clrMiddle to clrTo.
enum FQ_BRUSH_DRAWTYPE {
    FQBRUSH_SOLID = 0,
    FQBRUSH_GRADIENT_TOPBOTTOM = 1,
    FQBRUSH_GRADIENT_LEFTRIGHT = 5,
    FQBRUSH_SPLIT_TOPBOTTOM_FRACTION = 6, // split at "percentMiddle" of the height
    FQBRUSH_SPLIT_LEFTRIGHT_FRACTION = 7, // split at "percentMiddle" of the width
    FQBRUSH_SPLIT_TOPBOTTOM_PIXELS = 8,   // split "percentMiddle" pixels below the top
    FQBRUSH_SPLIT_LEFTRIGHT_PIXELS = 9,   // split "percentMiddle" pixels right of the left edge
};
