// Places a person can go to beyond the menu's apps: the settings sections
// and the actions of a screen that open over it. The settings home lists the
// sections; the search (Ctrl+K) finds both by the words they are shown with.
import {
  Building2,
  CircleHelp,
  Download,
  EyeOff,
  HardDriveDownload,
  History,
  Keyboard,
  Palette,
  Printer,
  ShieldCheck,
  TriangleAlert,
  Users,
  type LucideIcon,
} from 'lucide-react';

export interface SettingsSection {
  key: string;
  icon: LucideIcon;
  // Where the section opens; none while it is not built yet.
  to?: string;
  danger?: boolean;
}

// The settings sections in the order the owner meets them.
export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  { key: 'business', icon: Building2, to: '/settings/business' },
  { key: 'security', icon: ShieldCheck, to: '/settings/security' },
  { key: 'staff', icon: Users, to: '/settings/staff' },
  { key: 'audit', icon: History, to: '/audit' },
  { key: 'updates', icon: Download },
  { key: 'backup', icon: HardDriveDownload },
  { key: 'appearance', icon: Palette, to: '/settings/appearance' },
  { key: 'shortcuts', icon: Keyboard, to: '/settings/shortcuts' },
  { key: 'receipt', icon: Printer, to: '/settings/receipt' },
  { key: 'privacy', icon: EyeOff },
  { key: 'help', icon: CircleHelp },
  { key: 'danger', icon: TriangleAlert, to: '/settings/business#danger', danger: true },
];

// What a screen opens over itself when it is reached with this in the
// navigation state ({ open }), as if its own button had been pressed.
export type InventoryAction = 'add' | 'count' | 'godowns' | 'categories';

export interface ScreenAction {
  // The app the action lives in (its route) and the name it is shown with.
  route: string;
  open: InventoryAction;
  labelKey: string;
}

export const SCREEN_ACTIONS: readonly ScreenAction[] = [
  { route: '/inventory', open: 'add', labelKey: 'iv_add' },
  { route: '/inventory', open: 'count', labelKey: 'bc_title' },
  { route: '/inventory', open: 'godowns', labelKey: 'inv_gd_title' },
  { route: '/inventory', open: 'categories', labelKey: 'inv_cat_title' },
];

// The action asked for by a navigation state, if it is one of the route's.
export function requestedAction(route: string, state: unknown): InventoryAction | null {
  const open = state && typeof state === 'object' && 'open' in state ? (state as { open: unknown }).open : null;
  return SCREEN_ACTIONS.find((a) => a.route === route && a.open === open)?.open ?? null;
}
