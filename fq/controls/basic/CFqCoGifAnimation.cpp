/*
 * Applies FQ_COM_CLASS to CFqCoGifAnimation and its primary interface IFqGifAnimation.
 */
#include "CFqCoGifAnimation.h"

FQ_COM_CLASS(CFqCoGifAnimation, IFqGifAnimation);
