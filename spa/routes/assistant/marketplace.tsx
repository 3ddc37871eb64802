import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function AssistantMarketplaceRoute() {
  return <PlaceholderScreen name="Assistant marketplace" />;
}
