import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function NotificationSettingsRoute() {
  return <PlaceholderScreen name="Notification settings" />;
}
