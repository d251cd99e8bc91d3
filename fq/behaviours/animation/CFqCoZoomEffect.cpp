/*
 * Applies FQ_COM_CLASS to pair class CFqCoZoomEffect with its interface IFqZoomEffect.
 */
#include "CFqCoZoomEffect.h"

FQ_COM_CLASS(CFqCoZoomEffect, IFqZoomEffect);
