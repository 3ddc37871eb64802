/**
 * The client's UI kit: the pieces every screen builds on, styled by the design tokens in
 * tokens.css. Screens import from here; the kit imports nothing from screens.
 */
import './tokens.css';
import './controls.css';
import './layers.css';
import './content.css';

export { Avatar, initialsOf, type AvatarProps } from './Avatar';
export { Button, IconButton, buttonClass, iconButtonClass, type ButtonProps, type ButtonVariant, type IconButtonProps, type IconButtonVariant } from './Button';
export { ConfirmDialog, Dialog, type ConfirmDialogProps, type DialogProps } from './Dialog';
export { EmptyState } from './EmptyState';
export { BackIcon, CloseIcon, EyeIcon, Icon, MoreIcon } from './icons';
export { ListRow, type ListRowProps } from './ListRow';
// The menu brings the dropdown library: screens that draw one import `Menu` from './Menu' itself,
// so that screens without menus (the sign-in form) do not load it.
export type { MenuItem, MenuProps } from './Menu';
export { Sheet, type SheetProps } from './Sheet';
export { Spinner } from './Spinner';
export { TextField, type TextFieldProps } from './TextField';
export { COPIED_MARK_MS, useCopyText } from './use-copy-text';
